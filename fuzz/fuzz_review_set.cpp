// The whole review set build: a bank and records from one input, split at the byte 0x01
// (bank questions, bank answers, then records oldest first). Whatever they hold, the set
// pairs each question once with an answer the drill can convert.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"
#include "drill/review_set.h"
#include "files/record_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = bytes.split('\x01');
    const numora::ReviewBanks banks = numora::ReviewBanks::fromPairs(
        {{numora::splitRows(parts.value(0)), numora::splitRows(parts.value(1))}});
    QList<numora::RecordContent> records;
    for (qsizetype i = 2; i < parts.size(); ++i) records.append(numora::parseRecord(parts[i]));
    const numora::ReviewSet set = numora::buildReviewSet(records, banks);
    if (set.questions.size() != set.answers.size()) std::abort();
    std::set<QByteArray> seen;
    for (qsizetype i = 0; i < set.questions.size(); ++i) {
        if (!seen.insert(set.questions[i]).second) std::abort();
        try {
            numora::strToFloat(numora::fromGbk(set.answers[i]));
        } catch (const numora::AppError&) {
            std::abort();
        }
    }
    return 0;
}
