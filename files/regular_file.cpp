/*
 * Reads whole regular files into memory while refusing pipes, devices, sockets and folders.
 * readFileBytes checks the path with stat before opening it. RegularFile then opens it without
 * blocking and keeps the descriptor only when its own fstat says it is regular. readAll grows a
 * buffer, sized from that fstat, until read returns 0 or the cap is reached. readRowsFile passes
 * the bytes to splitRows.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/app_error.h"

namespace numora {

RegularFile::RegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_openError = errno;
        return;
    }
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
    // cap is the most bytes kept: limit + 1, so an oversize file shows as one byte too many (limit
    // 100 gives cap 101); half the qsizetype maximum keeps the growth step below overflow.
    const qint64 cap = limit >= 0 ? limit + 1 : std::numeric_limits<qsizetype>::max() / 2;
    // Asking for one byte more than the file claims shows the end without a second
    // allocation.
    const qint64 wanted = std::min<qint64>(m_info.st_size + 1, cap);
    QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(wanted, 1)), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= cap) break;
            // Grows by half of what is held but at least 64 KiB, never past cap: with got 1000 and
            // no limit, the buffer becomes 66536 bytes.
            const qint64 grown = std::min<qint64>(cap, got + std::max<qint64>(got / 2, 65536));
            bytes.resize(static_cast<qsizetype>(grown));
        }
        const ssize_t n = ::read(m_fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        // A read of 0 is the end of file, whether it comes before or after the size fstat gave.
        if (n == 0) break;
        got += n;
    }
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

}  // namespace numora
