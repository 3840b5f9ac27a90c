// Builds the review set from 1,000 records of 100 lines with the twelve shipped banks, as the
// log-in on the review range does, and prints the median and worst time of several builds.
#include "drill/review_set.h"
#include "record_folder.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::fillRecordFolder(dir.path(), bench::shippedData(argc, argv), 1000, 100)) return 1;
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
    return 0;
}
