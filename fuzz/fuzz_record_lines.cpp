// Records as the reader parses them: any bytes give lines that are written back the same
// way, a summary only with counts, and splits and worked-out answers that hold together.
#include <cstdint>
#include <cstdlib>

#include "base/gbk.h"
#include "drill/exact_decimal.h"
#include "drill/number_text.h"
#include "drill/review_set.h"
#include "files/record_reader.h"
#include "tools/record_figures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const numora::ReviewBanks banks = numora::ReviewBanks::fromPairs(
        {{{numora::toGbk(QStringLiteral("一共12×3=")), "1+1=", "1+1=1"}, {"36", "2", "0"}}});
    for (bool cutShort : {false, true}) {
        const numora::RecordContent record = numora::parseRecord(bytes, cutShort);
        if (record.linesBeforeSummary > record.lines.size()) std::abort();
        for (const numora::RecordLine& line : record.lines) {
            if (line.number < 1 || line.piece.isEmpty()) std::abort();
            const QByteArray again =
                numora::toGbk(QStringLiteral("第")) + QByteArray::number(line.number) +
                numora::toGbk(QStringLiteral("题    ")) + line.piece +
                numora::toGbk(line.right ? QStringLiteral("    √") : QStringLiteral("    ×"));
            const auto reread = numora::parseRecordLine(again);
            if (!reread || reread->piece != line.piece || reread->right != line.right) std::abort();
            if (const auto split = numora::splitPiece(line.piece, banks)) {
                if (split->question + split->answer != line.piece) std::abort();
                // A worked-out answer is written by the number rule, so it reads as one.
                if (const auto answer = numora::workOutAnswer(split->question))
                    if (!numora::isNumberRuleText(*answer)) std::abort();
            }
        }
        if (record.summary && (record.summary->second < 0 || record.summary->correct < 0))
            std::abort();
        if (const auto figures = numora::recordFigures(record))
            if (figures->right > figures->answered || figures->seconds < 0) std::abort();
    }
    // The whole input as one question: the evaluator must end, and only in a number.
    if (const auto answer = numora::workOutAnswer(bytes))
        if (!numora::isNumberRuleText(*answer)) std::abort();
    return 0;
}
