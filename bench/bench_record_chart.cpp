// Reads the chart's points of a folder of 1,000 records, as the progress chart does when it
// opens, and prints the median and worst time of several reads; then the same with the
// chart filled and drawn, as a press of the chart button does.
#include <QApplication>
#include <QPixmap>

#include "app/progress_chart.h"
#include "record_folder.h"
#include "tools/record_figures.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::fillRecordFolder(dir.path(), bench::shippedData(argc, argv), 1000, 100)) return 1;
    const QString job = dir.path() + QStringLiteral("/job");
    bench::Times times;
    qsizetype points = 0;
    for (int run = 0; run < 15; ++run) {
        bench::Stopwatch w;
        points = numora::chartPoints(job).size();
        times.add(w);
    }
    const QByteArray extra = QStringLiteral(", %1 points").arg(points).toUtf8();
    bench::printTimes("chart of a folder of 1,000 records", times, extra.constData());

    numora::ProgressChart chart;
    chart.resize(329, 297);
    bench::Times drawn;
    for (int run = 0; run < 15; ++run) {
        bench::Stopwatch w;
        const QList<numora::ChartPoint> read = numora::chartPoints(job);
        chart.setPoints(read, read.isEmpty() ? QString() : read.last().path);
        const QPixmap shot = chart.grab();
        drawn.add(w);
        if (shot.isNull()) return 1;
    }
    bench::printTimes("the same read, shown and drawn in the chart", drawn, extra.constData());
    return 0;
}
