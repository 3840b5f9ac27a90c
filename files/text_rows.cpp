/*
 * Handles the program's file text. It splits content into rows with scanRows, joins rows with CR
 * LF, reads regular files without blocking, writes files through QSaveFile, normalizes line ends
 * and builds paths from backslashed names. Reads pass through readFileBytes, a stat check,
 * RegularFile and readAll. Writes pass through writeRowsFile, joinRows and writeFileAtomically, so
 * rows read and rows written follow the same line end rules.
 */
#include "files/text_rows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/app_error.h"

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
    // Two more bytes per row for CR LF; one reserve covers the whole output.
    for (const QByteArray& row : rows) total += row.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& row : rows) {
        out.append(row);
        out.append("\r\n", 2);
    }
    return out;
}

RegularFile::RegularFile(const QString& path) {
    // O_NONBLOCK keeps open from waiting on a pipe with no writer; O_CLOEXEC keeps the descriptor
    // out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_openError = errno;
        return;
    }
    // The descriptor's own fstat decides, so a name swapped after the caller's stat is judged by
    // what was actually opened; openError stays 0 here.
    if (::fstat(fd, &m_info) != 0 || !S_ISREG(m_info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::optional<QByteArray> RegularFile::readAll(qint64 limit) {
    if (m_fd < 0) return std::nullopt;
    // limit + 1 lets the caller see an oversize file as one byte too many (limit 100 gives cap
    // 101); half the qsizetype maximum keeps the growth step from overflowing.
    const qint64 cap = limit >= 0 ? limit + 1 : std::numeric_limits<qsizetype>::max() / 2;
    // Asking for one byte more than the file claims shows the end without a second
    // allocation.
    const qint64 wanted = std::min<qint64>(m_info.st_size + 1, cap);
    QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(wanted, 1)), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= cap) break;
            // Grows by half of what is held but at least 64 KiB, never past cap: got 1000 with no
            // limit becomes 66536 bytes.
            const qint64 grown = std::min<qint64>(cap, got + std::max<qint64>(got / 2, 65536));
            bytes.resize(static_cast<qsizetype>(grown));
        }
        const ssize_t n = ::read(m_fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            // A read interrupted by a signal is retried; any other error yields nothing, and the
            // destructor still closes the descriptor.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += n;
    }
    // Shrinks to what was read, so a file that shrank below fstat's size gives only its present
    // bytes.
    bytes.resize(static_cast<qsizetype>(got));
    return bytes;
}

QByteArray readFileBytes(const QString& path, qint64 limit) {
    // Looking first keeps a device from even being opened (opening some has effects); the
    // open file's own fstat is what decides.
    struct stat before;
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !S_ISREG(before.st_mode))
        throw AppError::cannotOpenFile(path);
    RegularFile file(path);
    std::optional<QByteArray> bytes = file.readAll(limit);
    if (!bytes) throw AppError::cannotOpenFile(path);
    return std::move(*bytes);
}

Rows readRowsFile(const QString& path) {
    return splitRows(readFileBytes(path));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw AppError::cannotCreateFile(path);
    // flush() before commit(): commit() alone does not notice a short write to the disk.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // cancelWriting makes QSaveFile drop the temporary file, so the old file at path stays as
        // it was.
        file.cancelWriting();
        throw AppError::cannotCreateFile(path);
    }
    // commit moves the temporary file onto path; when it fails, the old file is kept.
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
            // A CR followed by LF is one line end, so its LF is skipped rather than doubled.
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
    // Backslashes become slashes: "\data\make.tm" turns into "/data/make.tm".
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One leading slash is dropped only when the base already ends in one: base "/home/u/" with
    // "/data/x" gives "/home/u/data/x" rather than a doubled slash.
    if (baseDir.endsWith(QLatin1Char('/')) && rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return baseDir + rel;
}

}  // namespace numora
