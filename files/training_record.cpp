#include "files/training_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>

#include "platform/app_error.h"
#include "platform/convert.h"
#include "platform/gbk.h"

namespace numora {

namespace {

QString recordPathFor(const QString& baseDir, const QString& dateText, int n) {
    return baseDir + QStringLiteral("/job/") + dateText + QStringLiteral("-第") +
           QString::number(n) + QStringLiteral("次.xl");
}

bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

bool entryExists(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The names of one day's records from a given one on: "<stem>-第<n>次.xl", n counting up.
// A name of another form has no successor; it is then tried alone.
class RecordNames {
  public:
    explicit RecordNames(const QString& first) : m_current(first) {
        static const QRegularExpression pattern(QStringLiteral("^(.*)-第(\\d+)次\\.xl$"));
        const QRegularExpressionMatch m = pattern.match(first);
        if (!m.hasMatch()) return;
        bool ok = false;
        m_n = m.captured(2).toLongLong(&ok);
        if (ok) m_stem = m.captured(1);
    }
    const QString& current() const { return m_current; }
    bool hasNext() const { return !m_stem.isNull(); }
    void next() {
        if (!hasNext()) throw AppError::cannotCreateFile(m_current);
        ++m_n;
        m_current = m_stem + QStringLiteral("-第") + QString::number(m_n) + QStringLiteral("次.xl");
    }

  private:
    QString m_current;
    QString m_stem;
    qint64 m_n = 0;
};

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

// Writes the bytes to a new file of a name no one else uses, in the given folder, and
// returns its native path; empty when it cannot be written whole (the file is then gone).
QByteArray writeTemporary(const QString& folder, const QByteArray& bytes) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral("/.record-%1-%2.tmp")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(folder + name);
        // The usual 0666 less the umask, as any other file the program writes.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        // fsync before the link: a record must never appear under its name half-written.
        const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (written && closed) return path;
        ::unlink(path.constData());
        return {};
    }
    return {};
}

struct TemporaryFile {
    QByteArray path;
    ~TemporaryFile() { ::unlink(path.constData()); }
};

enum class LinkResult { Linked, Taken, Failed };

// Gives the file a second name, failing when that name has any entry. Where the file system
// has no hard links, renaming without replacing does the same in one step.
LinkResult linkNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::link(from.constData(), to.constData()) == 0) return LinkResult::Linked;
    if (errno == EEXIST) return LinkResult::Taken;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return LinkResult::Failed;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return LinkResult::Linked;
    return errno == EEXIST ? LinkResult::Taken : LinkResult::Failed;
}

QByteArray line(const char* label, const QString& value, const char* unit) {
    return toGbk(QString::fromUtf8(label) + value + QString::fromUtf8(unit));
}

}  // namespace

QString recordDateText(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString chooseRecordPath(const QString& baseDir, const QDate& date) {
    const QString dateText = recordDateText(date);
    int n = 1;
    while (isFile(recordPathFor(baseDir, dateText, n))) ++n;
    return recordPathFor(baseDir, dateText, n);
}

QString freeRecordPath(const QString& recordPath) {
    RecordNames names(recordPath);
    while (entryExists(names.current())) names.next();
    return names.current();
}

QString saveRecordFile(const QString& recordPath, const Rows& lines) {
    RecordNames names(recordPath);
    const QByteArray bytes = joinRows(lines);
    const QString folder = QFileInfo(recordPath).path();
    const QByteArray temp = writeTemporary(folder, bytes);
    if (temp.isEmpty()) throw AppError::cannotCreateFile(names.current());
    const TemporaryFile removeAtEnd{temp};
    for (;;) {
        const QByteArray target = QFile::encodeName(names.current());
        const LinkResult result = linkNoReplace(temp, target);
        if (result == LinkResult::Linked) return names.current();
        if (result == LinkResult::Failed) throw AppError::cannotCreateFile(names.current());
        names.next();
    }
}

QByteArray recordLine(int number, const QByteArray& question, long double answer, bool right) {
    QByteArray out = toGbk(QStringLiteral("第"));
    out += QByteArray::number(number);
    out += toGbk(QStringLiteral("题    "));
    out += question;
    out += formatNumber(answer).toLatin1();
    out += "    ";
    out += toGbk(right ? QStringLiteral("√") : QStringLiteral("×"));
    return out;
}

bool isStartLine(const QByteArray& line) {
    static const QByteArray prefix = toGbk(QStringLiteral("第0题    "));
    return line.startsWith(prefix);
}

Rows timedSummary(const QString& amountText, int answered, int correct) {
    return {line("训练时间为：", amountText, "秒"),
            line("完成题数为：", formatNumber(answered), "道"),
            line("正确题数为：", formatNumber(correct), "道")};
}

Rows countSummary(const QString& amountText, int secondsUsed, int correct) {
    return {line("训练题数为：", amountText, "道"),
            line("完成时间为：", formatNumber(secondsUsed), "秒"),
            line("正确题数为：", formatNumber(correct), "道")};
}

}  // namespace numora
