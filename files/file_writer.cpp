#include "files/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <optional>

#include "base/app_error.h"

namespace numora {

namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd = -1;
};

// Whether an account other than root and this one can change what the folder holds, and so
// plant a link in it. The sticky bit keeps others from replacing an entry, not from adding
// one, so it makes no folder private.
bool othersCanWrite(int folder) {
    struct stat info;
    if (::fstat(folder, &info) != 0) return true;
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) return true;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A folder only, never a link to one: what was checked stays what is opened.
Fd openFolderAt(int at, const char* name) {
    return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::optional<QByteArray> readLinkAt(int folder, const QByteArray& name) {
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size()) return std::nullopt;
    target.truncate(n);
    return target;
}

bool isProperName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != "..";
}

// A file's place: its folder, open, and its name in it.
struct Place {
    Fd folder;
    QByteArray name;
};

// Opens the folder that path's file lies in. Links on the way are followed only in folders
// that no other account can write, and the final name's link too when followFinalLink is set;
// a link anywhere else ends the walk with nothing.
std::optional<Place> openPlace(const QByteArray& path, bool followFinalLink) {
    const qsizetype slash = path.lastIndexOf('/');
    if (!isProperName(path.mid(slash + 1))) return std::nullopt;

    std::deque<QByteArray> todo;
    const auto pushFront = [&todo](const QByteArray& part) {
        const QList<QByteArray> names = part.split('/');
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            if (!it->isEmpty() && *it != ".") todo.push_front(*it);
    };
    pushFront(path);
    Fd folder(::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    int links = 0;
    while (folder.valid() && !todo.empty()) {
        const QByteArray name = todo.front();
        todo.pop_front();
        const bool last = todo.empty();
        if (name == "..") {
            if (last) return std::nullopt;
            folder = openFolderAt(folder.get(), "..");
            continue;
        }
        struct stat info;
        const bool isLink =
            ::fstatat(folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode);
        if (!isLink) {
            if (last) return Place{std::move(folder), name};
            folder = openFolderAt(folder.get(), name.constData());
            continue;
        }
        if (last && !followFinalLink) return Place{std::move(folder), name};
        if (othersCanWrite(folder.get()) || ++links > kMaxLinks) return std::nullopt;
        const std::optional<QByteArray> target = readLinkAt(folder.get(), name);
        if (!target) return std::nullopt;
        // A link to a folder where a file is expected names no file.
        if (last && !isProperName(target->mid(target->lastIndexOf('/') + 1))) return std::nullopt;
        if (target->startsWith('/')) folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        pushFront(*target);
    }
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= n;
    }
    return true;
}

// The bytes written whole to a new file of a name no one else uses, in the place's folder,
// and on disk. The file is removed again when it was not put in place.
class StagedFile {
  public:
    // mode: the permission bits to give the file, or none for 0666 less the umask.
    StagedFile(int folder, const QByteArray& bytes, std::optional<mode_t> mode) : m_folder(folder) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name =
                QStringLiteral(".numora-%1-%2.tmp")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                    .toLatin1();
            const int fd = ::openat(folder, name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return;
            }
            m_name = name;
            // fsync before the file gets its name: it must never appear there half-written.
            const bool written =
                (!mode || ::fchmod(fd, *mode) == 0) && writeAll(fd, bytes) && ::fsync(fd) == 0;
            const bool closed = ::close(fd) == 0;
            m_ready = written && closed;
            return;
        }
    }
    ~StagedFile() {
        if (!m_name.isEmpty() && !m_moved) ::unlinkat(m_folder, m_name.constData(), 0);
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ready() const { return m_ready; }

    // Replaces what has the name, unless it is a link (or the file is not ready).
    bool replace(const QByteArray& name) {
        if (!m_ready) return false;
        struct stat info;
        if (::fstatat(m_folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode))
            return false;
        // A link swapped in after the check is itself replaced: rename never follows one.
        if (::renameat(m_folder, m_name.constData(), m_folder, name.constData()) != 0) return false;
        m_moved = true;
        return true;
    }

    enum class Linked { Done, Taken, Failed };
    // Gives the file the name in one step that fails when anything has that name. Where the
    // file system has no hard links, renaming without replacing does the same.
    Linked link(const QByteArray& name) {
        if (!m_ready) return Linked::Failed;
        if (::linkat(m_folder, m_name.constData(), m_folder, name.constData(), 0) == 0)
            return Linked::Done;
        if (errno == EEXIST) return Linked::Taken;
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
            return Linked::Failed;
        if (::renameat2(m_folder, m_name.constData(), m_folder, name.constData(),
                        RENAME_NOREPLACE) == 0) {
            m_moved = true;
            return Linked::Done;
        }
        return errno == EEXIST ? Linked::Taken : Linked::Failed;
    }

  private:
    int m_folder;
    QByteArray m_name;
    bool m_ready = false;
    bool m_moved = false;
};

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const std::optional<Place> place = openPlace(QFile::encodeName(path), true);
    if (!place) throw AppError::cannotCreateFile(path);
    // A replaced file keeps its permissions; its owner must still be able to write it.
    std::optional<mode_t> mode;
    struct stat info;
    if (::fstatat(place->folder.get(), place->name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
        mode = (info.st_mode & 0777) | S_IWUSR;
    StagedFile file(place->folder.get(), bytes, mode);
    if (!file.replace(place->name)) throw AppError::cannotCreateFile(path);
}

void writeRowsFile(const QString& path, const Rows& rows) {
    writeFileAtomically(path, joinRows(rows));
}

QString writeNewFile(const QString& path, const QByteArray& bytes,
                     const std::function<QString(const QString& taken)>& nextName) {
    const std::optional<Place> place = openPlace(QFile::encodeName(path), false);
    if (!place) throw AppError::cannotCreateFile(path);
    const QString folder = QFileInfo(path).path();
    StagedFile file(place->folder.get(), bytes, std::nullopt);
    QString current = path;
    QByteArray name = place->name;
    for (;;) {
        switch (file.link(name)) {
            case StagedFile::Linked::Done:
                return current;
            case StagedFile::Linked::Failed:
                throw AppError::cannotCreateFile(current);
            case StagedFile::Linked::Taken:
                break;
        }
        current = nextName(current);
        const QFileInfo next(current);
        name = QFile::encodeName(next.fileName());
        if (next.path() != folder || !isProperName(name)) throw AppError::cannotCreateFile(current);
    }
}

}  // namespace numora
