#include "files/question_bank.h"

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

void RowList::clear() {
    m_content.clear();
    m_spans.clear();
}

QByteArray RowList::at(qsizetype i) const {
    if (i < 0 || i >= m_spans.size()) throw AppError::listIndexOutOfBounds(i);
    const RowSpan& span = m_spans[i];
    return QByteArray(m_content.constData() + span.offset, span.length);
}

void RowList::assign(const Rows& rows) {
    assignContent(joinRows(rows));
}

void RowList::assignContent(const QByteArray& fileContent) {
    m_content = fileContent;
    m_spans = splitRowSpans(m_content);
}

Rows RowList::rows() const {
    Rows out;
    out.reserve(m_spans.size());
    for (qsizetype i = 0; i < m_spans.size(); ++i) out.append(at(i));
    return out;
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
