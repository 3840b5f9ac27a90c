// How long loadBank takes on a very large bank, and how much memory the two lists need.
//
// Writes a bank of 1,000,000 questions and answers into a temporary program folder, loads it
// into two RowLists several times (the median and worst load) and prints the peak resident
// memory above the level before the first load.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/app_error.h"
#include "bench/gbench.h"
#include "bench/proc_status.h"
#include "files/question_bank.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 7;
constexpr int kRange = 8;  // the mixed-operations bank: sz.tm / sz.da

// Sets the peak resident size back to the current one; false where the kernel does not allow it.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Streams the rows to disk in pieces so that writing does not raise the peak being measured.
bool writeBank(const QString& questionPath, const QString& answerPath) {
    QFile questions(questionPath);
    QFile answers(answerPath);
    if (!questions.open(QIODevice::WriteOnly) || !answers.open(QIODevice::WriteOnly)) return false;
    QByteArray q;
    QByteArray a;
    const QByteArray times("\xA1\xC1");  // × in GBK
    for (int i = 0; i < kRows; ++i) {
        const int x = 10 + i % 90;
        const int y = 2 + (i / 90) % 8;
        const int z = i % 1000;
        q += QByteArray::number(z) + '+' + QByteArray::number(x) + times + QByteArray::number(y) +
             "=\r\n";
        a += QByteArray::number(z + x * y) + "\r\n";
        if (q.size() > (1 << 20)) {
            questions.write(q);
            answers.write(a);
            q.clear();
            a.clear();
        }
    }
    return questions.write(q) == q.size() && answers.write(a) == a.size();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("data"))) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const numora::BankFiles files = numora::bankFiles(kRange);
    const QString base = dir.path();
    if (!writeBank(numora::joinPath(base, files.questionFile),
                   numora::joinPath(base, files.answerFile))) {
        std::fprintf(stderr, "cannot write the bank\n");
        return 1;
    }
    const double megabytes = (QFile(numora::joinPath(base, files.questionFile)).size() +
                              QFile(numora::joinPath(base, files.answerFile)).size()) /
                             1048576.0;

    const bool peakReset = resetPeak();
    const long baseline = bench::statusKb(peakReset ? "VmHWM" : "VmRSS");

    numora::RowList questions;
    numora::RowList answers;
    bool failed = false;
    const QByteArray name = QStringLiteral("loadBank, %1 question rows + %1 answer rows, %2 MiB")
                                .arg(kRows)
                                .arg(megabytes, 0, 'f', 1)
                                .toUtf8();
    bench::passes(benchmark::RegisterBenchmark(
                      name.constData(),
                      [&](benchmark::State& state) {
                          for (auto _ : state) {
                              try {
                                  numora::loadBank(base, kRange, questions, answers);
                              } catch (const numora::AppError& e) {
                                  state.SkipWithError(e.what());
                                  failed = true;
                              }
                          }
                          if (questions.count() != kRows || answers.count() != kRows) {
                              state.SkipWithError("the bank did not load whole");
                              failed = true;
                          }
                      }),
                  kRuns);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (failed) return 1;
    const long peak = bench::statusKb("VmHWM");
    const long heldRss = bench::statusKb("VmRSS");

    std::printf("peak memory above baseline: %.1f MiB (VmHWM %ld kB, baseline %s %ld kB%s)\n",
                (peak - baseline) / 1024.0, peak, peakReset ? "VmHWM" : "VmRSS", baseline,
                peakReset ? "" : ", peak could not be reset");
    std::printf("resident while both lists are held: %.1f MiB above baseline\n",
                (heldRss - baseline) / 1024.0);
    return 0;
}
