// Saves a 10,000-line training record (the way the ending writes it); the median and worst
// of several saves.
#include <QCoreApplication>
#include <QTemporaryDir>

#include "base/gbk.h"
#include "bench/gbench.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "files/training_record.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    numora::Rows lines;
    const QByteArray question = numora::toGbk(QStringLiteral("3×5="));
    // Every third line, i divisible by 3, is passed false; the other 6,667 are passed true.
    for (int i = 1; i <= 10000; ++i) lines.append(numora::recordLine(i, question, 15, i % 3 != 0));
    // The 6667 equals the lines passed true: 10,000 minus the 3,333 multiples of three.
    for (const QByteArray& line : numora::countSummary(QStringLiteral("10000"), 3600, 6667))
        lines.append(line);

    // Each pass writes to the same path, overwriting the previous save.
    const QString path = dir.filePath(QStringLiteral("2026-12-17-第1次.xl"));
    // The byte count is computed once, outside the timed loop.
    const QByteArray name = QStringLiteral("record save (10,003 lines, %1 bytes)")
                                .arg(numora::joinRows(lines).size())
                                .toUtf8();
    // name lives until main returns, so its bytes outlast the benchmark run that uses them.
    bench::passes(benchmark::RegisterBenchmark(name.constData(),
                                               [&](benchmark::State& state) {
                                                   // Only the write is timed; the lines are built once
                                                   // before.
                                                   for (auto _ : state)
                                                       numora::writeRowsFile(path, lines);
                                               }),
                  21);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
