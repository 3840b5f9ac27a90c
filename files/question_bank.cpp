#include "files/question_bank.h"

#include "base/app_error.h"
#include "files/regular_file.h"

namespace numora {

const char* const kSelfMadeQuestions = "\\data\\make.tm";
const char* const kSelfMadeAnswers = "\\data\\make.da";

namespace {

const BankFiles kBanks[kRangeCount] = {
    {"\\data\\make.tm", "\\data\\make.da"}, {"\\data\\201.tm", "\\data\\201.da"},
    {"\\data\\202.tm", "\\data\\202.da"},   {"\\data\\1001.tm", "\\data\\1001.da"},
    {"\\data\\1002.tm", "\\data\\1002.da"}, {"\\data\\10000a.tm", "\\data\\10000a.da"},
    {"\\data\\kj.tm", "\\data\\kj.da"},     {"\\data\\10000d.tm", "\\data\\10000d.da"},
    {"\\data\\sz.tm", "\\data\\sz.da"},     {"\\data\\12.tm", "\\data\\12.da"},
    {"\\data\\xsjj.tm", "\\data\\xsjj.da"}, {"\\data\\xscc.tm", "\\data\\xscc.da"},
};

}  // namespace

BankFiles bankFiles(int rangeIndex) {
    if (rangeIndex < 0 || rangeIndex >= kRangeCount)
        throw AppError::listIndexOutOfBounds(rangeIndex);
    return kBanks[rangeIndex];
}

QString joinPath(const QString& baseDir, const char* relativeName) {
    QString rel = QString::fromUtf8(relativeName);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (baseDir.endsWith(QLatin1Char('/')) && rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return baseDir + rel;
}

void loadBank(const QString& baseDir, int rangeIndex, RowList& questions, RowList& answers) {
    answers.clear();
    questions.clear();
    const BankFiles bank = bankFiles(rangeIndex);
    // Answers first: a missing answer file must leave both lists empty.
    answers.assignContent(readFileBytes(joinPath(baseDir, bank.answerFile)));
    questions.assignContent(readFileBytes(joinPath(baseDir, bank.questionFile)));
}

}  // namespace numora
