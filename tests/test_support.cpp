/*
 * A throw-away program folder and a few helpers for tests. TempBase keeps a QTemporaryDir alive
 * for its own lifetime and resolves every relative path against it, creating parent folders on
 * write. The free functions put special files into such a folder, turn an AppError thrown by a
 * callable into its message, find the source tree, and convert UTF-8 literals to GBK bytes.
 */
#include "test_support.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "base/app_error.h"
#include "base/gbk.h"

namespace numora::test {

QString makeFifo(const TempBase& base, const QString& relative) {
    const QString path = base.file(relative);
    // Any mkfifo failure, such as a file already at the path, gives an empty string rather than a
    // path to something that is not a pipe.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

QString makeSocketFile(const TempBase& base, const QString& relative) {
    const QString path = base.file(relative);
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // The zero-initialised address supplies the terminating zero only when the path is shorter
    // than sun_path, so a path that would fill the whole array is refused.
    if (native.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return {};
    // Binding creates the socket file; nothing listens on it, so a later connect is refused while
    // the file still exists.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket file stays in the folder
    return bound ? path : QString();
}

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TempBase::TempBase() : m_dir(QDir::tempPath() + QStringLiteral("/numora-test-XXXXXX")) {}

void TempBase::mkdir(const QString& relative) const {
    QDir(m_dir.path()).mkpath(relative);
}

void TempBase::write(const QString& relative, const QByteArray& bytes) const {
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // qFatal aborts the whole test run, since a test that cannot set up its files cannot go on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write test file");
    f.write(bytes);
}

QByteArray TempBase::read(const QString& relative) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool TempBase::exists(const QString& relative) const {
    return QFileInfo::exists(file(relative));
}

QString sourceDir() {
    // An unset or empty variable falls back to the working directory.
    const QString dir = qEnvironmentVariable("NUMORA_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

QByteArray gbk(const char* utf8) {
    return toGbk(QString::fromUtf8(utf8));
}

}  // namespace numora::test
