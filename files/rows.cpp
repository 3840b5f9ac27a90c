/*
 * Turns file content into rows and back, using scanRows for every split so copies and spans follow
 * the same rules. joinRows ends every row with CR LF. normalizeLineEnds rewrites content up to its
 * first NUL so that every line end is CR LF.
 */
#include "files/rows.h"

namespace numora {

Rows splitRows(const QByteArray& content) {
    Rows rows;
    scanRows(content, [&](qsizetype offset, qsizetype length, qsizetype) {
        rows.append(QByteArray(content.constData() + offset, length));
    });
    return rows;
}

QList<RowSpan> splitRowSpans(const QByteArray& content) {
    QList<RowSpan> spans;
    // At most one row per line end, plus the last: one allocation for the whole list.
    spans.reserve(content.count('\n') + content.count('\r') + 1);
    scanRows(content, [&](qsizetype offset, qsizetype length, qsizetype) {
        spans.append(RowSpan{offset, length});
    });
    return spans;
}

QByteArray joinRows(const Rows& rows) {
    qsizetype total = 0;
    // Two more bytes per row for CR LF, so the output needs one allocation.
    for (const QByteArray& row : rows) total += row.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& row : rows) {
        out.append(row);
        out.append("\r\n", 2);
    }
    return out;
}

QByteArray normalizeLineEnds(const QByteArray& content) {
    qsizetype end = content.indexOf('\0');
    if (end < 0) end = content.size();
    QByteArray out;
    // A sixteenth extra leaves room for line ends that grow from one byte to two.
    out.reserve(end + end / 16);
    const char* data = content.constData();
    for (qsizetype i = 0; i < end; ++i) {
        const char c = data[i];
        if (c == '\r') {
            out.append("\r\n", 2);
            // A CR followed by LF is one line end, so its LF is skipped: "a CR LF b" gives one CR
            // LF, not two.
            if (i + 1 < end && data[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace numora
