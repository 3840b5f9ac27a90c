#include "files/text_rows.h"

#include <QFile>
#include <QSaveFile>

#include "platform/app_error.h"

namespace numora {

namespace {

// Calls onRow(offset, length) for each row of the content.
template <class Emit>
void scanRows(const QByteArray& content, Emit onRow) {
    const char* data = content.constData();
    qsizetype end = content.indexOf('\0');
    if (end < 0) end = content.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            onRow(start, i - start);
            i += (c == '\r' && i + 1 < end && data[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end) onRow(start, end - start);
}

}  // namespace

Rows splitRows(const QByteArray& content) {
    Rows rows;
    scanRows(content, [&](qsizetype offset, qsizetype length) {
        rows.append(QByteArray(content.constData() + offset, length));
    });
    return rows;
}

QList<RowSpan> splitRowSpans(const QByteArray& content) {
    QList<RowSpan> spans;
    // At most one row per line end, plus the last: one allocation for the whole list.
    spans.reserve(content.count('\n') + content.count('\r') + 1);
    scanRows(content, [&](qsizetype offset, qsizetype length) {
        spans.append(RowSpan{offset, length});
    });
    return spans;
}

QByteArray joinRows(const Rows& rows) {
    qsizetype total = 0;
    for (const QByteArray& row : rows) total += row.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& row : rows) {
        out.append(row);
        out.append("\r\n", 2);
    }
    return out;
}

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppError::cannotOpenFile(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw AppError::cannotOpenFile(path);
    return bytes;
}

Rows readRowsFile(const QString& path) {
    return splitRows(readFileBytes(path));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw AppError::cannotCreateFile(path);
    // flush() before commit(): commit() alone does not notice a short write to the disk.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        throw AppError::cannotCreateFile(path);
    }
    if (!file.commit()) throw AppError::cannotCreateFile(path);
}

void writeRowsFile(const QString& path, const Rows& rows) {
    writeFileAtomically(path, joinRows(rows));
}

QByteArray normalizeLineEnds(const QByteArray& content) {
    qsizetype end = content.indexOf('\0');
    if (end < 0) end = content.size();
    QByteArray out;
    out.reserve(end + end / 16);
    const char* data = content.constData();
    for (qsizetype i = 0; i < end; ++i) {
        const char c = data[i];
        if (c == '\r') {
            out.append("\r\n", 2);
            if (i + 1 < end && data[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString joinPath(const QString& baseDir, const char* relativeName) {
    QString rel = QString::fromUtf8(relativeName);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (baseDir.endsWith(QLatin1Char('/')) && rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return baseDir + rel;
}

}  // namespace numora
