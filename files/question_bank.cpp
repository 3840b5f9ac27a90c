#include "files/question_bank.h"

#include <sys/stat.h>

#include <QFile>
#include <limits>

#include "platform/app_error.h"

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

void RowOffsets::clear() {
    m_count = 0;
    m_narrow = {};
    m_wide = {};
}

void RowOffsets::build(const QByteArray& content) {
    clear();
    // Counted first, so the offsets take exactly one allocation of their final size.
    qsizetype rows = 0;
    qsizetype after = 0;
    scanRows(content, [&](qsizetype, qsizetype, qsizetype next) {
        ++rows;
        after = next;
    });
    const bool narrow = after <= qint64(std::numeric_limits<quint32>::max());
    if (narrow)
        m_narrow.reserve(size_t(rows) + 1);
    else
        m_wide.reserve(size_t(rows) + 1);
    scanRows(content, [&](qsizetype offset, qsizetype, qsizetype) {
        if (narrow)
            m_narrow.push_back(quint32(offset));
        else
            m_wide.push_back(offset);
    });
    if (narrow)
        m_narrow.push_back(quint32(after));
    else
        m_wide.push_back(after);
    m_count = rows;
}

RowSpan RowOffsets::span(const QByteArray& content, qsizetype i) const {
    const qint64 from = start(i);
    qint64 to = start(i + 1);
    const char* data = content.constData();
    if (to > from && (data[to - 1] == '\n' || data[to - 1] == '\r')) {
        --to;
        if (to > from && data[to] == '\n' && data[to - 1] == '\r') --to;
    }
    return RowSpan{qsizetype(from), qsizetype(to - from)};
}

void RowList::clear() {
    m_content.clear();
    m_offsets.clear();
}

QByteArray RowList::at(qsizetype i) const {
    if (i < 0 || i >= m_offsets.count()) throw AppError::listIndexOutOfBounds(i);
    const RowSpan span = m_offsets.span(m_content, i);
    return QByteArray(m_content.constData() + span.offset, span.length);
}

void RowList::assign(const Rows& rows) {
    assignContent(joinRows(rows));
}

void RowList::assignContent(const QByteArray& fileContent) {
    m_content = fileContent;
    m_offsets.build(m_content);
}

Rows RowList::rows() const {
    Rows out;
    out.reserve(count());
    for (qsizetype i = 0; i < count(); ++i) out.append(at(i));
    return out;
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
