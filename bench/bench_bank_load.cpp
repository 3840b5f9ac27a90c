// How long loadBank takes on a very large bank, and how much memory the two lists need.
//
// Writes a bank of 1,000,000 questions and answers into a temporary program folder, loads it
// into two RowLists several times and prints the median and worst load time and the peak
// resident memory above the level before the first load.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/app_error.h"
#include "files/question_bank.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 7;
constexpr int kRange = 8;  // the mixed-operations bank: sz.tm / sz.da

// A field of /proc/self/status in kB, or -1.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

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

int main() {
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
    const long baseline = statusKb(peakReset ? "VmHWM" : "VmRSS");

    std::vector<double> ms;
    numora::RowList questions;
    numora::RowList answers;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        try {
            numora::loadBank(base, kRange, questions, answers);
        } catch (const numora::AppError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (questions.count() != kRows || answers.count() != kRows) {
            std::fprintf(stderr, "loaded %lld questions and %lld answers\n",
                         static_cast<long long>(questions.count()),
                         static_cast<long long>(answers.count()));
            return 1;
        }
    }
    const long peak = statusKb("VmHWM");
    const long heldRss = statusKb("VmRSS");

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("bank: %d question rows + %d answer rows, %.1f MiB on disk\n", kRows, kRows,
                megabytes);
    std::printf("loadBank x%d: median %.1f ms, worst %.1f ms (runs:", kRuns,
                sorted[sorted.size() / 2], sorted.back());
    for (double t : ms) std::printf(" %.1f", t);
    std::printf(")\n");
    std::printf("peak memory above baseline: %.1f MiB (VmHWM %ld kB, baseline %s %ld kB%s)\n",
                (peak - baseline) / 1024.0, peak, peakReset ? "VmHWM" : "VmRSS", baseline,
                peakReset ? "" : ", peak could not be reset");
    std::printf("resident while both lists are held: %.1f MiB above baseline\n",
                (heldRss - baseline) / 1024.0);
    return 0;
}
