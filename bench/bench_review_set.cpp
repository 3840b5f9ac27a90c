// Builds the review set from 1,000 records of 100 lines with the twelve shipped banks, as the
// log-in on the review range does, and prints the median and worst time of several builds.
// Then the two inputs that once made the cost grow with the worst input: a 256 KiB bank row
// met by an all-digit record piece, and six records of 16 MiB (time, and the peak memory of
// a fresh process building the set from them).
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "drill/review_set.h"
#include "record_folder.h"

namespace {

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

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

void timeBuilds(const char* what, const QString& base, int runs) {
    bench::Times times;
    qsizetype size = 0;
    for (int run = 0; run < runs; ++run) {
        bench::Stopwatch w;
        size = numora::buildReviewSet(base).questions.size();
        times.add(w);
    }
    const QByteArray extra = QStringLiteral(", %1 questions in the set").arg(size).toUtf8();
    bench::printTimes(what, times, extra.constData());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const long baseline = statusKb("VmRSS");
        const qsizetype size =
            numora::buildReviewSet(QString::fromLocal8Bit(argv[2])).questions.size();
        std::printf("%ld %ld %lld\n", baseline, statusKb("VmHWM"), static_cast<long long>(size));
        return 0;
    }
    QCoreApplication app(argc, argv);
    const QString data = bench::shippedData(argc, argv);
    QTemporaryDir dir;
    if (!bench::fillRecordFolder(dir.path(), data, 1000, 100)) return 1;
    bench::Times whole, reading, banks, set;
    qsizetype size = 0;
    for (int run = 0; run < 15; ++run) {
        bench::Stopwatch w;
        size = numora::buildReviewSet(dir.path()).questions.size();
        whole.add(w);
    }
    // Where the time goes: reading the records, reading the banks, and the set itself.
    for (int run = 0; run < 15; ++run) {
        bench::Stopwatch w;
        QList<numora::RecordContent> records;
        for (const numora::RecordFile& f : numora::listRecordFiles(dir.path() + "/job"))
            records.append(*numora::readRecord(f.path));
        reading.add(w);
        w.restart();
        const numora::ReviewBanks loaded = numora::ReviewBanks::load(dir.path());
        banks.add(w);
        w.restart();
        numora::buildReviewSet(records, loaded);
        set.add(w);
    }
    const QByteArray extra = QStringLiteral(", %1 questions in the set").arg(size).toUtf8();
    bench::printTimes("review set from 1,000 records of 100 lines", whole, extra.constData());
    bench::printTimes("  of which reading the records", reading, "");
    bench::printTimes("  of which reading the twelve banks", banks, "");
    bench::printTimes("  of which the set from records and banks", set, "");

    QTemporaryDir longRow;
    if (!fillLongRowFolder(longRow.path(), data)) return 1;
    timeBuilds("review set with a 256 KiB bank row and all-digit record pieces", longRow.path(),
               15);

    QTemporaryDir bigRecords;
    if (!fillBigRecordFolder(bigRecords.path(), data)) return 1;
    timeBuilds("review set from six records of 16 MiB", bigRecords.path(), 5);
    long baseline = 0, peak = 0;
    if (!peakOfFreshBuild(bigRecords.path(), &baseline, &peak)) {
        std::fprintf(stderr, "the peak memory run failed\n");
        return 1;
    }
    std::printf("  peak memory of a fresh process building it: %.1f MiB above its start\n",
                (peak - baseline) / 1024.0);
    return 0;
}
