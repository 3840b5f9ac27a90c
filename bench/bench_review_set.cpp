// Builds the review set from 1,000 records of 100 lines with the twelve shipped banks, as the
// log-in on the review range does; the median and worst of several builds.
#include "bench/gbench.h"
#include "drill/review_set.h"
#include "record_folder.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::fillRecordFolder(dir.path(), bench::shippedData(argc, argv), 1000, 100)) return 1;
    const auto run = [](const char* name, auto body) {
        bench::passes(benchmark::RegisterBenchmark(name,
                                                   [body](benchmark::State& state) {
                                                       for (auto _ : state) body(state);
                                                   }),
                      15);
    };
    run("review set from 1,000 records of 100 lines", [&](benchmark::State& state) {
        const qsizetype size = numora::buildReviewSet(dir.path()).questions.size();
        state.counters["questions"] = double(size);
    });
    // Where the time goes: reading the records, reading the banks, and the set itself.
    const auto readRecords = [&] {
        QList<numora::RecordContent> records;
        for (const numora::RecordFile& f : numora::listRecordFiles(dir.path() + "/job"))
            records.append(*numora::readRecord(f.path));
        return records;
    };
    run("  of which reading the records",
        [&](benchmark::State&) { benchmark::DoNotOptimize(readRecords()); });
    run("  of which reading the twelve banks", [&](benchmark::State&) {
        benchmark::DoNotOptimize(numora::ReviewBanks::load(dir.path()));
    });
    const QList<numora::RecordContent> records = readRecords();
    const numora::ReviewBanks loaded = numora::ReviewBanks::load(dir.path());
    run("  of which the set from records and banks", [&](benchmark::State&) {
        benchmark::DoNotOptimize(numora::buildReviewSet(records, loaded));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
