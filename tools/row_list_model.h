#pragma once

#include <QAbstractListModel>

#include "files/editable_rows.h"
#include "files/rows.h"

namespace numora {

// The rows of an editor list, kept as GBK bytes so untouched rows are written back as the
// same bytes; the view decodes a row only when it is painted. The operations behave as a
// string list does at its edges (EditableRows).
class RowListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit RowListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    qsizetype count() const { return m_rows.count(); }
    Rows rows() const { return m_rows.rows(); }
    void setRows(const Rows& rows);
    // The rows of a bank file's content, kept as read.
    void setContent(const QByteArray& fileContent);
    void clear();
    // What saving the list writes: every row followed by CR LF.
    QByteArray fileBytes() const { return m_rows.fileBytes(); }

    // Row i; throws "List index out of bounds (i)" when i is not a row.
    QByteArray row(qsizetype i) const { return m_rows.at(i); }
    // New last row.
    void add(const QByteArray& text);
    // Removes row i and inserts the text in its place. When i is not a row nothing is
    // removed and the text is inserted at i: at the row count or at -1 it becomes the new
    // last row; any other i throws "Unable to insert a line".
    void replace(qsizetype i, const QByteArray& text);
    // Removes row i; nothing happens when i is not a row.
    void remove(qsizetype i);

  private:
    EditableRows m_rows;
};

}  // namespace numora
