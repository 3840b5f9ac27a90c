#pragma once

#include <QString>

#include "files/text_rows.h"

namespace numora {

constexpr int kRangeCount = 12;

struct BankFiles {
    const char* questionFile;  // relative to the program's folder, as "\data\201.tm"
    const char* answerFile;
};

// The bank of a training range (0 = the self-made bank, 1..11 the shipped ones).
// Throws "List index out of bounds (%d)" for an index outside 0..11.
BankFiles bankFiles(int rangeIndex);

extern const char* const kSelfMadeQuestions;  // "\data\make.tm"
extern const char* const kSelfMadeAnswers;    // "\data\make.da"

// Hidden list of byte rows that the drill draws from. The rows stay in the file content as
// read, with one span per row, so a bank of a million rows costs little more than its file.
// Reading a row that is not there fails as a list does: "List index out of bounds (i)".
class RowList {
  public:
    void clear();
    qsizetype count() const { return m_spans.size(); }
    QByteArray at(qsizetype i) const;
    void assign(const Rows& rows);
    void assignContent(const QByteArray& fileContent);
    Rows rows() const;

  private:
    QByteArray m_content;
    QList<RowSpan> m_spans;
};

// Loads the bank of a range for a drill. Both lists are emptied first (answers, then
// questions); then the answer file is read, then the question file. A failure stops where
// it happens, so a missing answer file leaves both lists empty and a missing question file
// leaves the answers loaded.
void loadBank(const QString& baseDir, int rangeIndex, RowList& questions, RowList& answers);

}  // namespace numora
