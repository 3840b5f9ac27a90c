/*
 * Wraps EditableRows in a Qt list model: each change to the rows is bracketed by the matching
 * begin/end or dataChanged signal, so attached views stay in step with the stored GBK bytes.
 */
#include "tools/row_list_model.h"

#include "base/app_error.h"
#include "base/gbk.h"

namespace numora {

int RowListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.count());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.count()) return {};
    // Rows are decoded from GBK only for display; every other role returns an empty variant.
    if (role == Qt::DisplayRole) return fromGbk(m_rows.at(index.row()));
    return {};
}

void RowListModel::setRows(const Rows& rows) {
    beginResetModel();
    m_rows.setRows(rows);
    endResetModel();
}

void RowListModel::setContent(const QByteArray& fileContent) {
    beginResetModel();
    m_rows.setContent(fileContent);
    endResetModel();
}

void RowListModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void RowListModel::add(const QByteArray& text) {
    // The insert position is taken before the row is added, so beginInsertRows announces the new
    // last index.
    const int at = static_cast<int>(m_rows.count());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.add(text);
    endInsertRows();
}

void RowListModel::replace(qsizetype i, const QByteArray& text) {
    // Replacing an existing row changes only its data, so one dataChanged is enough.
    if (i >= 0 && i < m_rows.count()) {
        m_rows.replace(i, text);
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
        return;
    }
    // Both the row count and -1 mean appending; add() emits the insert signals itself.
    if (i == m_rows.count() || i == -1) {
        add(text);
        return;
    }
    throw AppError::unableToInsertLine();
}

void RowListModel::remove(qsizetype i) {
    // Out-of-range indices return before any signal, so views see nothing.
    if (i < 0 || i >= m_rows.count()) return;
    beginRemoveRows(QModelIndex(), static_cast<int>(i), static_cast<int>(i));
    m_rows.remove(i);
    endRemoveRows();
}

}  // namespace numora
