#pragma once

// A program folder for the record benchmarks: the twelve shipped banks in data/ and 1,000
// finished records of 100 answered questions each in job/, drawn from those banks.

#include <time.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "base/convert.h"
#include "base/gbk.h"
#include "files/file_writer.h"
#include "files/question_bank.h"
#include "files/regular_file.h"
#include "files/training_record.h"

namespace bench {

// The shipped banks: the first argument, else the run folder the build puts beside bench/.
inline QString shippedData(int argc, char** argv) {
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Train/data");
}

inline bool fillRecordFolder(const QString& base, const QString& data, int records, int lines) {
    QDir().mkpath(base + QStringLiteral("/data"));
    QDir().mkpath(base + QStringLiteral("/job"));
    numora::Rows questions, answers;
    for (int range = 0; range < numora::kRangeCount; ++range) {
        const numora::BankFiles files = numora::bankFiles(range);
        const QString tm = numora::joinPath(data, files.questionFile + 5);  // drop "\data"
        const QString da = numora::joinPath(data, files.answerFile + 5);
        const QString tmCopy = numora::joinPath(base, files.questionFile);
        const QString daCopy = numora::joinPath(base, files.answerFile);
        if (!QFile::copy(tm, tmCopy) || !QFile::copy(da, daCopy)) {
            std::fprintf(stderr, "cannot copy the bank %s\n", qPrintable(tm));
            return false;
        }
        questions += numora::readRowsFile(tmCopy);
        answers += numora::readRowsFile(daCopy);
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<qsizetype> pick(0, questions.size() - 1);
    std::uniform_int_distribution<int> outcome(0, 4);
    for (int r = 0; r < records; ++r) {
        numora::Rows rows;
        int right = 0;
        for (int i = 1; i <= lines; ++i) {
            const qsizetype q = pick(random);
            const long double answer = numora::strToFloat(numora::fromGbk(answers[q]));
            const bool ok = outcome(random) != 0;
            right += ok ? 1 : 0;
            rows.append(numora::recordLine(i, questions[q], ok ? answer : answer + 1, ok));
        }
        rows += numora::timedSummary(QStringLiteral("300"), lines, right);
        const QDate date = QDate(2024, 1, 1).addDays(r / 3);
        const QString name = QStringLiteral("%1/job/%2-第%3次.xl")
                                 .arg(base, numora::recordDateText(date))
                                 .arg(r % 3 + 1);
        numora::writeRowsFile(name, rows);
    }
    return true;
}

// Wall-clock and processor time of one run, in milliseconds. On a shared machine the
// processor time tells what the code costs when the wall clock also counts waiting.
class Stopwatch {
  public:
    Stopwatch() { restart(); }
    void restart() {
        m_wall = now(CLOCK_MONOTONIC);
        m_cpu = now(CLOCK_PROCESS_CPUTIME_ID);
    }
    double wallMs() const { return (now(CLOCK_MONOTONIC) - m_wall) * 1e3; }
    double cpuMs() const { return (now(CLOCK_PROCESS_CPUTIME_ID) - m_cpu) * 1e3; }

  private:
    static double now(clockid_t clock) {
        timespec t;
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    double m_wall = 0, m_cpu = 0;
};

struct Times {
    std::vector<double> wall, cpu;
    void add(const Stopwatch& w) {
        wall.push_back(w.wallMs());
        cpu.push_back(w.cpuMs());
    }
};

inline void printTimes(const char* what, Times t, const char* extra) {
    std::sort(t.wall.begin(), t.wall.end());
    std::sort(t.cpu.begin(), t.cpu.end());
    std::printf(
        "%s: median %.1f ms, worst %.1f ms over %zu runs (processor time median %.1f ms)%s\n", what,
        t.wall[t.wall.size() / 2], t.wall.back(), t.wall.size(), t.cpu[t.cpu.size() / 2], extra);
}

}  // namespace bench
