// Builds the review set from 1,000 records of 100 lines with the twelve shipped banks, as the
// log-in on the review range does, and reports the median and worst of several builds, with
// the reading of the records, the reading of the banks and the set itself apart.
// Then the two inputs that once made the cost grow with the worst input: a 256 KiB bank row
// met by an all-digit record piece, and six records of 16 MiB (time, and the peak memory of
// a fresh process building the set from them, printed after the timings).
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "bench/gbench.h"
#include "bench/proc_status.h"
#include "drill/review_set.h"
#include "record_folder.h"

namespace {

// The shipped banks, with the self-made one replaced by a single row of 256 KiB of digits;
// one record answers it, and a piece of digits that no row begins with, wrong.
bool fillLongRowFolder(const QString& base, const QString& data) {
    if (!bench::fillRecordFolder(base, data, 0, 0)) return false;
    const QByteArray row(256 * 1024, '7');
    numora::writeRowsFile(numora::joinPath(base, numora::kSelfMadeQuestions), {row});
    numora::writeRowsFile(numora::joinPath(base, numora::kSelfMadeAnswers), {"1"});
    numora::Rows lines;
    lines.append(numora::recordLine(1, row, 2, false));
    lines.append(numora::recordLine(2, QByteArray(256 * 1024 + 100, '7'), 2, false));
    lines += numora::timedSummary(QStringLiteral("300"), 2, 0);
    numora::writeRowsFile(base + QString::fromUtf8("/job/2024-1-1-第1次.xl"), lines);
    return true;
}

// Six records just under the 16 MiB read limit, of bank questions with typed answers that
// hardly ever repeat.
bool fillBigRecordFolder(const QString& base, const QString& data) {
    if (!bench::fillRecordFolder(base, data, 0, 0)) return false;
    numora::Rows questions;
    for (int range = 0; range < numora::kRangeCount; ++range)
        questions +=
            numora::readRowsFile(numora::joinPath(base, numora::bankFiles(range).questionFile));
    std::mt19937 random(54321);
    std::uniform_int_distribution<qsizetype> pick(0, questions.size() - 1);
    std::uniform_int_distribution<int> typed(0, 1000000);
    std::uniform_int_distribution<int> outcome(0, 4);
    for (int r = 0; r < 6; ++r) {
        numora::Rows lines;
        qint64 bytes = 0;
        int right = 0;
        for (int i = 1; bytes < numora::kRecordReadLimit - 4096; ++i) {
            const bool ok = outcome(random) != 0;
            right += ok ? 1 : 0;
            lines.append(numora::recordLine(i, questions[pick(random)], typed(random), ok));
            bytes += lines.last().size() + 2;
        }
        lines += numora::timedSummary(QStringLiteral("300"), int(lines.size()), right);
        numora::writeRowsFile(base + QStringLiteral("/job/2024-1-%1-第1次.xl").arg(r + 1), lines);
    }
    return true;
}

// Runs this program again to build the set from the folder, and reads back the process's
// resident size before and its high-water mark after, in kB.
bool peakOfFreshBuild(const QString& base, long* baseline, long* peak) {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const QByteArray dir = base.toLocal8Bit();
        execl("/proc/self/exe", "bench_review_set", "--peak", dir.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[256] = {};
    const ssize_t n = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(buffer, "%ld %ld", baseline, peak) == 2;
}

// Whole builds of the set from the folder, with the size of the set beside the times.
void registerBuilds(const char* name, const QString& base, int passes) {
    bench::passes(benchmark::RegisterBenchmark(
                      name,
                      [base](benchmark::State& state) {
                          for (auto _ : state) {
                              const qsizetype size = numora::buildReviewSet(base).questions.size();
                              state.counters["questions in the set"] = double(size);
                          }
                      }),
                  passes);
}

}  // namespace

int main(int argc, char** argv) {
    // The child of peakOfFreshBuild: one build and nothing else, so the peak is the build's.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const long baseline = bench::statusKb("VmRSS");
        const qsizetype size =
            numora::buildReviewSet(QString::fromLocal8Bit(argv[2])).questions.size();
        std::printf("%ld %ld %lld\n", baseline, bench::statusKb("VmHWM"),
                    static_cast<long long>(size));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    const QString data = bench::shippedData(argc, argv);
    QTemporaryDir dir;
    QTemporaryDir longRow;
    QTemporaryDir bigRecords;
    if (!bench::fillRecordFolder(dir.path(), data, 1000, 100) ||
        !fillLongRowFolder(longRow.path(), data) || !fillBigRecordFolder(bigRecords.path(), data)) {
        std::fprintf(stderr, "cannot fill the record folders\n");
        return 1;
    }
    const QString job = dir.path() + QStringLiteral("/job");

    registerBuilds("review set from 1,000 records of 100 lines", dir.path(), 15);
    // Where the time goes: reading the records, reading the banks, and the set itself.
    bench::passes(benchmark::RegisterBenchmark(
                      "of which reading the records",
                      [&](benchmark::State& state) {
                          for (auto _ : state) {
                              qsizetype read = 0;
                              for (const numora::RecordFile& f : numora::listRecordFiles(job))
                                  read += numora::readRecord(f.path).has_value() ? 1 : 0;
                              state.counters["records"] = double(read);
                          }
                      }),
                  15);
    bench::passes(benchmark::RegisterBenchmark("of which reading the twelve banks",
                                               [&](benchmark::State& state) {
                                                   for (auto _ : state) {
                                                       const numora::ReviewBanks loaded =
                                                           numora::ReviewBanks::load(dir.path());
                                                       benchmark::DoNotOptimize(&loaded);
                                                   }
                                               }),
                  15);
    QList<numora::RecordContent> records;
    for (const numora::RecordFile& f : numora::listRecordFiles(job)) {
        const std::optional<numora::RecordContent> record = numora::readRecord(f.path);
        if (!record) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f.path));
            return 1;
        }
        records.append(*record);
    }
    const numora::ReviewBanks banks = numora::ReviewBanks::load(dir.path());
    bench::passes(benchmark::RegisterBenchmark(
                      "of which the set from records and banks",
                      [&](benchmark::State& state) {
                          for (auto _ : state) {
                              const qsizetype size =
                                  numora::buildReviewSet(records, banks).questions.size();
                              state.counters["questions in the set"] = double(size);
                          }
                      }),
                  15);

    registerBuilds("review set with a 256 KiB bank row and all-digit record pieces", longRow.path(),
                   15);
    registerBuilds("review set from six records of 16 MiB", bigRecords.path(), 5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    long baseline = 0, peak = 0;
    if (!peakOfFreshBuild(bigRecords.path(), &baseline, &peak)) {
        std::fprintf(stderr, "the peak memory run failed\n");
        return 1;
    }
    std::printf(
        "peak memory of a fresh process building the set from six records of 16 MiB: "
        "%.1f MiB above its start\n",
        (peak - baseline) / 1024.0);
    return 0;
}
