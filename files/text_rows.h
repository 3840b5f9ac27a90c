#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

// Every row followed by CR LF, the last one included; no rows give no bytes.
QByteArray joinRows(const Rows& rows);

// Reads a whole file; throws "Cannot open file <path>" when it cannot be opened or read.
QByteArray readFileBytes(const QString& path);

// Reads a whole file into rows (splitRows); throws "Cannot open file <path>".
Rows readRowsFile(const QString& path);

// Replaces the file by the given bytes through a temporary file and a rename, so a failed
// save leaves the old file whole; throws "Cannot create file <path>".
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// writeFileAtomically(path, joinRows(rows)).
void writeRowsFile(const QString& path, const Rows& rows);

// Text for a text box: every line end made CR LF (a lone CR or LF becomes CR LF, LF CR is
// two line ends) and the text cut at the first NUL byte.
QByteArray normalizeLineEnds(const QByteArray& content);

// A path made of a base folder and a relative name written with backslashes, as in
// "\data\make.tm": the name is appended with "/" as separator.
QString joinPath(const QString& baseDir, const char* relativeName);

}  // namespace numora
