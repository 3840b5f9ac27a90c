// Reads the chart's points of a folder of 1,000 records, as the progress chart does when it
// opens; then the same with the chart filled and drawn, as a press of the chart button does.
// The median and worst of several passes of each.
#include <QApplication>
#include <QPixmap>

#include "app/progress_chart.h"
#include "bench/gbench.h"
#include "record_folder.h"
#include "tools/record_figures.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::fillRecordFolder(dir.path(), bench::shippedData(argc, argv), 1000, 100)) return 1;
    const QString job = dir.path() + QStringLiteral("/job");
    bench::passes(benchmark::RegisterBenchmark("chart of a folder of 1,000 records",
                                               [&](benchmark::State& state) {
                                                   for (auto _ : state) {
                                                       const qsizetype points =
                                                           numora::chartPoints(job).size();
                                                       state.counters["points"] = double(points);
                                                   }
                                               }),
                  15);

    numora::ProgressChart chart;
    chart.resize(329, 297);
    bench::passes(benchmark::RegisterBenchmark(
                      "the same read, shown and drawn in the chart",
                      [&](benchmark::State& state) {
                          for (auto _ : state) {
                              const QList<numora::ChartPoint> read = numora::chartPoints(job);
                              chart.setPoints(read, read.isEmpty() ? QString() : read.last().path);
                              const QPixmap shot = chart.grab();
                              if (shot.isNull()) state.SkipWithError("the chart drew nothing");
                              state.counters["points"] = double(read.size());
                          }
                      }),
                  15);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
