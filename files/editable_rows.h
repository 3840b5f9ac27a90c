#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "files/row_list.h"
#include "files/rows.h"

namespace numora {

// The rows of a bank file being edited. The file content stays as read, with one offset per
// row; what the user adds or changes is kept beside it, and the list is a sequence of pieces,
// each either a run of rows of the file or rows of the user's own. So opening a large bank
// costs little more than its file, and a row is decoded only when it is shown.
// The operations behave as a string list does at its edges.
class EditableRows {
  public:
    void clear();
    void setContent(const QByteArray& fileContent);
    void setRows(const Rows& rows);

    qsizetype count() const { return m_count; }
    // Row i; throws "List index out of bounds (i)" when i is not a row.
    QByteArray at(qsizetype i) const;
    // New last row.
    void add(const QByteArray& text);
    // Removes row i and inserts the text in its place. When i is not a row nothing is
    // removed and the text is inserted at i: at the row count or at -1 it becomes the new
    // last row; any other i throws "Unable to insert a line".
    void replace(qsizetype i, const QByteArray& text);
    // Removes row i; nothing happens when i is not a row.
    void remove(qsizetype i);

    Rows rows() const;
    // The file a save writes: every row followed by CR LF.
    QByteArray fileBytes() const;

  private:
    struct Piece {
        qsizetype first = 0;  // a run of the file's rows: first row and how many
        qsizetype count = 0;
        Rows own;  // or rows of the user's own, when not empty
        bool isOwn() const { return !own.isEmpty(); }
        qsizetype size() const { return isOwn() ? own.size() : count; }
    };
    // The piece that holds row i (a row of the list) and the row's place inside it.
    std::pair<size_t, qsizetype> locate(qsizetype i) const;
    QByteArray fileRow(qsizetype i) const;
    void recount();

    QByteArray m_content;
    RowOffsets m_offsets;
    std::vector<Piece> m_pieces;
    std::vector<qsizetype> m_ends;  // rows up to and including each piece
    qsizetype m_count = 0;
};

// Whether a typed text can be one row of a bank file: a line break, a carriage return or a
// NUL would split it into two rows, or end the file there, when it is read back.
bool fitsInOneRow(const QString& text);

}  // namespace numora
