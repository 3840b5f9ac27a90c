#include "files/question_bank.h"

#include <sys/stat.h>

#include <QFile>
#include <optional>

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

std::optional<QByteArray> tryReadBankFile(const QString& path) {
    // Looking first keeps a device from even being opened (opening some has effects); the
    // open file's own fstat is what decides, also about the size.
    struct stat before;
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !S_ISREG(before.st_mode) ||
        before.st_size > kBankReadLimit)
        return std::nullopt;
    RegularFile file(path);
    if (!file.isOpen() || file.info().st_size > kBankReadLimit) return std::nullopt;
    // The file may have grown since fstat: the reader stops one byte past the limit.
    std::optional<QByteArray> bytes = file.readAll(kBankReadLimit);
    if (!bytes || bytes->size() > kBankReadLimit) return std::nullopt;
    return bytes;
}

QByteArray readBankFile(const QString& path) {
    std::optional<QByteArray> bytes = tryReadBankFile(path);
    if (!bytes) throw AppError::cannotOpenFile(path);
    return std::move(*bytes);
}

void loadBank(const QString& baseDir, int rangeIndex, RowList& questions, RowList& answers) {
    answers.clear();
    questions.clear();
    const BankFiles bank = bankFiles(rangeIndex);
    // Answers first: a missing answer file must leave both lists empty.
    answers.assignContent(readBankFile(joinPath(baseDir, bank.answerFile)));
    questions.assignContent(readBankFile(joinPath(baseDir, bank.questionFile)));
}

}  // namespace numora
