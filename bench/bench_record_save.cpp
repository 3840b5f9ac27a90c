// Saves a 10,000-line training record (the way the ending writes it) and prints the median
// and worst time of several saves.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/gbk.h"
#include "files/file_writer.h"
#include "files/training_record.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    numora::Rows lines;
    const QByteArray question = numora::toGbk(QStringLiteral("3×5="));
    for (int i = 1; i <= 10000; ++i) lines.append(numora::recordLine(i, question, 15, i % 3 != 0));
    for (const QByteArray& line : numora::countSummary(QStringLiteral("10000"), 3600, 6667))
        lines.append(line);

    const QString path = dir.filePath(QStringLiteral("2026-12-17-第1次.xl"));
    std::vector<double> ms;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        numora::writeRowsFile(path, lines);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "record save (10,003 lines, %lld bytes): median %.3f ms, worst %.3f ms over %zu saves\n",
        static_cast<long long>(numora::joinRows(lines).size()), ms[ms.size() / 2], ms.back(),
        ms.size());
    return 0;
}
