/*
 * Keeps a file's rows inside its content as read and finds row i through a table of start offsets.
 * RowOffsets::build runs scanRows twice, once to count rows and find where they end and once to
 * record each start. It stores 32-bit offsets when the end fits in quint32 and 64-bit ones
 * otherwise. RowList owns the content together with its offsets, so both must change together.
 */
#include "files/row_list.h"

#include <limits>

#include "base/app_error.h"

namespace numora {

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
    // Only the last offset, the largest, has to fit: content whose rows end at 4294967295 still
    // uses 4-byte entries.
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
    // Strips one line end only: a lone CR or LF is one byte, and CR LF is two, checked only after
    // an LF was found last.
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
    // The offsets are built from the stored copy, the same bytes that span and at later index
    // into.
    m_content = fileContent;
    m_offsets.build(m_content);
}

Rows RowList::rows() const {
    Rows out;
    out.reserve(count());
    // Each row is copied out by at, so the returned list does not share the stored content.
    for (qsizetype i = 0; i < count(); ++i) out.append(at(i));
    return out;
}

}  // namespace numora
