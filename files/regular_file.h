#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "files/rows.h"

namespace numora {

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

}  // namespace numora
