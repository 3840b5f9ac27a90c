#pragma once

#include <QByteArray>
#include <vector>

#include "files/rows.h"

namespace numora {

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

}  // namespace numora
