/*
 * Holds an editable list of rows as a sequence of pieces. A piece is either a run of rows read
 * through offsets into the file content or a list of the list's own rows. m_ends holds running row
 * totals per piece; recount rebuilds it after pieces change, and locate searches it to map a row
 * index to a piece and an offset. Edits cut file runs instead of copying file bytes, and fileBytes
 * writes every row followed by CRLF.
 */
#include "files/editable_rows.h"

#include <algorithm>

#include "base/app_error.h"

namespace numora {

void EditableRows::clear() {
    m_content.clear();
    m_offsets.clear();
    m_pieces.clear();
    // With no pieces, recount sets the count to 0 and empties m_ends.
    recount();
}

void EditableRows::setContent(const QByteArray& fileContent) {
    clear();
    m_content = fileContent;
    m_offsets.build(m_content);
    // The whole file starts as one run; an empty file adds no piece.
    if (m_offsets.count() > 0) m_pieces.push_back(Piece{0, m_offsets.count(), {}});
    recount();
}

void EditableRows::setRows(const Rows& rows) {
    clear();
    // Empty input adds no piece, the same as an empty file.
    if (!rows.isEmpty()) m_pieces.push_back(Piece{0, 0, rows});
    recount();
}

// Takes linear time in the number of pieces. For example, pieces of 3, 1 and 5 rows give ends 3,
// 4, 9 and a count of 9.
void EditableRows::recount() {
    m_ends.resize(m_pieces.size());
    qsizetype total = 0;
    for (size_t p = 0; p < m_pieces.size(); ++p) {
        total += m_pieces[p].size();
        m_ends[p] = total;
    }
    m_count = total;
}

// With ends 3, 4, 9 and i = 4, the first end above 4 is 9 (piece 2), which starts at 9 - 5 = 4, so
// k = 0. The index must satisfy 0 ≤ i < count.
std::pair<size_t, qsizetype> EditableRows::locate(qsizetype i) const {
    const auto it = std::upper_bound(m_ends.begin(), m_ends.end(), i);
    const size_t p = size_t(it - m_ends.begin());
    return {p, i - (m_ends[p] - m_pieces[p].size())};
}

QByteArray EditableRows::fileRow(qsizetype i) const {
    const RowSpan span = m_offsets.span(m_content, i);
    return QByteArray(m_content.constData() + span.offset, span.length);
}

QByteArray EditableRows::at(qsizetype i) const {
    if (i < 0 || i >= m_count) throw AppError::listIndexOutOfBounds(i);
    const auto [p, k] = locate(i);
    const Piece& piece = m_pieces[p];
    return piece.isOwn() ? piece.own[k] : fileRow(piece.first + k);
}

// Appending to a trailing own piece updates the last end and the count directly, with no recount.
void EditableRows::add(const QByteArray& text) {
    if (!m_pieces.empty() && m_pieces.back().isOwn()) {
        m_pieces.back().own.append(text);
        ++m_ends.back();
        ++m_count;
        return;
    }
    m_pieces.push_back(Piece{0, 0, Rows{text}});
    recount();
}

void EditableRows::replace(qsizetype i, const QByteArray& text) {
    if (i < 0 || i >= m_count) {
        // Both the count and -1 mean "append"; any other out-of-range index throws.
        if (i == m_count || i == -1) {
            add(text);
            return;
        }
        throw AppError::unableToInsertLine();
    }
    const auto [p, k] = locate(i);
    Piece& piece = m_pieces[p];
    if (piece.isOwn()) {
        // The row count is unchanged, so m_ends stays valid.
        piece.own[k] = text;
        return;
    }
    // The run of file rows is cut in up to three: before, the new row, after.
    std::vector<Piece> parts;
    // For example, a run starting at file row 10 with 5 rows and k = 2 becomes {10, 2}, the new
    // row, and {13, 2}.
    if (k > 0) parts.push_back(Piece{piece.first, k, {}});
    parts.push_back(Piece{0, 0, Rows{text}});
    if (k + 1 < piece.count) parts.push_back(Piece{piece.first + k + 1, piece.count - k - 1, {}});
    m_pieces.erase(m_pieces.begin() + qsizetype(p));
    m_pieces.insert(m_pieces.begin() + qsizetype(p), parts.begin(), parts.end());
    recount();
}

void EditableRows::remove(qsizetype i) {
    // An out-of-range index is ignored without error.
    if (i < 0 || i >= m_count) return;
    const auto [p, k] = locate(i);
    Piece& piece = m_pieces[p];
    if (piece.isOwn()) {
        piece.own.removeAt(k);
        if (piece.own.isEmpty()) m_pieces.erase(m_pieces.begin() + qsizetype(p));
    } else if (k == 0 || k + 1 == piece.count) {
        if (k == 0) ++piece.first;
        if (--piece.count == 0) m_pieces.erase(m_pieces.begin() + qsizetype(p));
    } else {
        const Piece after{piece.first + k + 1, piece.count - k - 1, {}};
        piece.count = k;
        m_pieces.insert(m_pieces.begin() + qsizetype(p) + 1, after);
    }
    recount();
}

Rows EditableRows::rows() const {
    Rows out;
    out.reserve(m_count);
    // Each row goes through at and locate, which costs a search over the pieces per row.
    for (qsizetype i = 0; i < m_count; ++i) out.append(at(i));
    return out;
}

QByteArray EditableRows::fileBytes() const {
    // A first pass sums row lengths plus two bytes of CRLF, so the output is allocated once.
    qsizetype total = 0;
    for (const Piece& piece : m_pieces) {
        if (piece.isOwn()) {
            for (const QByteArray& row : piece.own) total += row.size() + 2;
        } else {
            for (qsizetype r = piece.first; r < piece.first + piece.count; ++r)
                total += m_offsets.span(m_content, r).length + 2;
        }
    }
    QByteArray out;
    out.reserve(total);
    for (const Piece& piece : m_pieces) {
        if (piece.isOwn()) {
            for (const QByteArray& row : piece.own) out.append(row).append("\r\n", 2);
        } else {
            for (qsizetype r = piece.first; r < piece.first + piece.count; ++r) {
                const RowSpan span = m_offsets.span(m_content, r);
                out.append(m_content.constData() + span.offset, span.length).append("\r\n", 2);
            }
        }
    }
    return out;
}

bool fitsInOneRow(const QString& text) {
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0) return false;
    return true;
}

}  // namespace numora
