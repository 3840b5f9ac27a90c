// Reads the chart's points of a folder of 1,000 records, as the progress chart does when it
// opens, and prints the median and worst time of several reads.
#include "files/record_stats.h"
#include "record_folder.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::fillRecordFolder(dir.path(), bench::shippedData(argc, argv), 1000, 100)) return 1;
    bench::Times times;
    qsizetype points = 0;
    for (int run = 0; run < 15; ++run) {
        bench::Stopwatch w;
        points = numora::chartPoints(dir.path() + QStringLiteral("/job")).size();
        times.add(w);
    }
    const QByteArray extra = QStringLiteral(", %1 points").arg(points).toUtf8();
    bench::printTimes("chart of a folder of 1,000 records", times, extra.constData());
    return 0;
}
