#include "tools/row_list_model.h"

#include "platform/app_error.h"
#include "platform/gbk.h"

namespace numora {

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    if (role == Qt::DisplayRole) return fromGbk(m_rows[index.row()]);
    return {};
}

void RowListModel::setRows(Rows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const QByteArray& RowListModel::row(qsizetype i) const {
    if (i < 0 || i >= m_rows.size()) throw AppError::listIndexOutOfBounds(i);
    return m_rows[i];
}

void RowListModel::add(const QByteArray& text) {
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(text);
    endInsertRows();
}

void RowListModel::replace(qsizetype i, const QByteArray& text) {
    if (i >= 0 && i < m_rows.size()) {
        m_rows[i] = text;
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
        return;
    }
    if (i == m_rows.size() || i == -1) {
        add(text);
        return;
    }
    throw AppError::unableToInsertLine();
}

void RowListModel::remove(qsizetype i) {
    if (i < 0 || i >= m_rows.size()) return;
    beginRemoveRows(QModelIndex(), static_cast<int>(i), static_cast<int>(i));
    m_rows.removeAt(i);
    endRemoveRows();
}

}  // namespace numora
