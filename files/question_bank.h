#pragma once

#include <QString>
#include <optional>
#include <vector>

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

// The largest bank file read, 256 MiB: far beyond any bank a class writes (a 200 MB bank of
// 11.6 million rows still loads), yet a file that claims more, a sparse one too, is refused
// before a byte of it is read instead of taking its size in memory.
constexpr qint64 kBankReadLimit = qint64(256) * 1024 * 1024;

// A bank file's bytes through the regular-file reader, never more than kBankReadLimit;
// nullopt when it is missing, not a regular file (a pipe would block, a device never end),
// unreadable or larger than the limit.
std::optional<QByteArray> tryReadBankFile(const QString& path);

// tryReadBankFile, or "Cannot open file <path>".
QByteArray readBankFile(const QString& path);

// Where the rows of file content start, by the rules of splitRows, in 4 bytes a row where
// the content allows (8 beyond 4 GiB). Row i runs from start(i) to start(i + 1) less its
// line end; a row holds no CR or LF, so what ends it is exactly its line end.
class RowOffsets {
  public:
    void clear();
    void build(const QByteArray& content);
    qsizetype count() const { return m_count; }
    // Offset and length of row i in the content it was built from; i must be a row.
    RowSpan span(const QByteArray& content, qsizetype i) const;

  private:
    qint64 start(qsizetype i) const {
        return m_wide.empty() ? qint64(m_narrow[size_t(i)]) : m_wide[size_t(i)];
    }
    qsizetype m_count = 0;
    // count + 1 entries: the last is where the row after the last one would start.
    std::vector<quint32> m_narrow;
    std::vector<qint64> m_wide;
};

// Hidden list of byte rows that the drill draws from. The rows stay in the file content as
// read, with one offset per row, so a bank costs little more than its file.
// Reading a row that is not there fails as a list does: "List index out of bounds (i)".
class RowList {
  public:
    void clear();
    qsizetype count() const { return m_offsets.count(); }
    QByteArray at(qsizetype i) const;
    void assign(const Rows& rows);
    void assignContent(const QByteArray& fileContent);
    Rows rows() const;

  private:
    QByteArray m_content;
    RowOffsets m_offsets;
};

// Loads the bank of a range for a drill. Both lists are emptied first (answers, then
// questions); then the answer file is read, then the question file. A failure stops where
// it happens, so a missing answer file leaves both lists empty and a missing question file
// leaves the answers loaded.
void loadBank(const QString& baseDir, int rangeIndex, RowList& questions, RowList& answers);

}  // namespace numora
