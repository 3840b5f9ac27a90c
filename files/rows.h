#pragma once

#include <QByteArray>
#include <QList>

namespace numora {

using Rows = QList<QByteArray>;

// Splits file content into rows: the content ends at the first NUL byte; CR LF, a lone CR
// and a lone LF each end a row (LF CR is two line ends); a line end at the very end starts
// no further row; empty content gives no rows.
Rows splitRows(const QByteArray& content);

// Where each row lies in file content, by the same rules as splitRows: offset and length.
struct RowSpan {
    qsizetype offset;
    qsizetype length;
};
QList<RowSpan> splitRowSpans(const QByteArray& content);

// Calls onRow(offset, length, next) for each row of the content by the rules of splitRows;
// next is where the row after it starts (past its line end).
template <class OnRow>
void scanRows(const QByteArray& content, OnRow onRow) {
    const char* data = content.constData();
    qsizetype end = content.indexOf('\0');
    if (end < 0) end = content.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            const qsizetype next =
                (c == '\r' && i + 1 < end && data[i + 1] == '\n') ? i + 2 : i + 1;
            onRow(start, i - start, next);
            i = next;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end) onRow(start, end - start, end);
}

// Every row followed by CR LF, the last one included; no rows give no bytes.
QByteArray joinRows(const Rows& rows);

// Text for a text box: every line end made CR LF (a lone CR or LF becomes CR LF, LF CR is
// two line ends) and the text cut at the first NUL byte.
QByteArray normalizeLineEnds(const QByteArray& content);

}  // namespace numora
