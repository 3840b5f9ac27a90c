#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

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

// A file opened for reading without blocking (a pipe at the name does not wait for a
// writer), kept open only when it is a regular file, so nothing reads from a device or a
// pipe. Every file the program reads goes through it.
class RegularFile {
  public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The errno of an open that failed; 0 when the file opened but is not a regular file.
    int openError() const { return m_openError; }
    // fstat of the open file.
    const struct stat& info() const { return m_info; }
    // Reads to the end, never more than limit + 1 bytes (a negative limit: no limit). The size
    // fstat gave is a hint only: the file may grow or shrink while it is read. Nothing on a
    // read error.
    std::optional<QByteArray> readAll(qint64 limit);

  private:
    int m_fd = -1;
    int m_openError = 0;
    struct stat m_info {};
};

// Reads a whole regular file; throws "Cannot open file <path>" when it cannot be opened or
// read, or when the path names anything but a regular file (a pipe, a device, a socket, a
// folder): those could block or never end. With a limit, reads at most limit + 1 bytes, so
// the caller sees that the file is too large without the file being read whole.
QByteArray readFileBytes(const QString& path, qint64 limit = -1);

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
