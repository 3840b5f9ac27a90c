/*
 * Checks, trims and lists pupil names, and maps a pupil to a folder under the job folder, or to
 * the job folder itself when there is none. listPupils reads the job folder's subfolders through
 * checkPupilName and sortPupilNames. recordPathIn numbers each day's record files.
 * preparePupilFolder and checkPupilFolderOwner keep pupil folders owned by the effective user.
 * readPupilSettings and accountLoginName feed PupilChoice::startWith, which may pick the account's
 * own name as the pupil before anyone chooses.
 */
#include "drill/pupils.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>

#include "base/app_error.h"
#include "base/text.h"
#include "files/training_record.h"

namespace numora {

namespace {

// Blanks are spaces of any width (the ideographic space of Chinese input too), not tabs
// or line breaks, which are control characters.
bool isBlank(QChar c) {
    // Separator_Space covers the ASCII space and the ideographic space; tabs and line breaks are
    // Other_Control and are refused later by checkPupilName.
    return c.category() == QChar::Separator_Space;
}

bool isControl(char32_t c) {
    return QChar::category(c) == QChar::Other_Control;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// Only leading and trailing blanks go; inner ones stay, so "  小 明 " becomes "小 明".
QString trimPupilName(const QString& typed) {
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && isBlank(typed.at(begin))) ++begin;
    while (end > begin && isBlank(typed.at(end - 1))) --end;
    return typed.mid(begin, end - begin);
}

// The checks run in this order, so the first failing one is the error reported. Length counts code
// points through toUcs4, so a character outside the BMP counts once. Taken compares the trimmed
// name exactly with the entries of existing.
PupilNameError checkPupilName(const QString& typed, const QStringList& existing) {
    const QString name = trimPupilName(typed);
    if (name.isEmpty()) return PupilNameError::Empty;
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > kPupilNameMaxLength) return PupilNameError::TooLong;
    if (name.startsWith(QLatin1Char('.'))) return PupilNameError::BadCharacter;
    for (const uint c : characters)
        if (c == '/' || c == '\\' || isControl(c)) return PupilNameError::BadCharacter;
    if (existing.contains(name)) return PupilNameError::Taken;
    return PupilNameError::None;
}

QString pupilNameErrorText(PupilNameError error) {
    switch (error) {
        case PupilNameError::None:
            break;
        case PupilNameError::Empty:
            return u("名字不能为空。");
        case PupilNameError::TooLong:
            return u("名字不能超过16个字。");
        case PupilNameError::BadCharacter:
            return u("名字不能包含 / \\ 或控制字符，也不能以 . 开头。");
        case PupilNameError::Taken:
            return u("已有同名的练习者。");
    }
    // None reaches here and gives an empty text.
    return QString();
}

QString jobFolder(const QString& baseDir) {
    return baseDir + QStringLiteral("/job");
}

QString pupilFolder(const QString& baseDir, const QString& pupil) {
    return jobFolder(baseDir) + QLatin1Char('/') + pupil;
}

QString recordFolder(const QString& baseDir, const std::optional<QString>& pupil) {
    return pupil ? pupilFolder(baseDir, *pupil) : jobFolder(baseDir);
}

// lstat does not follow a link, so a link bearing the pupil's name is not taken as the folder; a
// missing pupil folder falls back to the job folder.
QString viewerStartFolder(const QString& baseDir, const std::optional<QString>& pupil) {
    if (pupil) {
        const QString folder = pupilFolder(baseDir, *pupil);
        struct stat info;
        if (::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode))
            return folder;
    }
    return jobFolder(baseDir);
}

// A job folder that is missing or cannot be opened gives an empty list. An entry is skipped when
// it is not UTF-8, fails the name check (which drops "." and ".." by their leading dot), has outer
// blanks, or is not itself a directory, since links are not followed.
QStringList listPupils(const QString& baseDir) {
    QStringList names;
    const int dirFd = ::open(QFile::encodeName(jobFolder(baseDir)).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return names;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        // Names that are not UTF-8 are left to the listings that show them decoded.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(bytes);
        if (utf8.hasError()) continue;
        if (checkPupilName(name, {}) != PupilNameError::None || name != trimPupilName(name))
            continue;
        struct stat info;
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode))
            continue;
        names << name;
    }
    ::closedir(dir);
    sortPupilNames(names);
    return names;
}

// Names the collator ranks equal are ordered by code units, so the result never depends on their
// order on input.
void sortPupilNames(QStringList& names) {
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
}

// Takes the first number from 1 whose file is not there: with 第1次 and 第2次 present for the date,
// the path ends in 第3次.xl.
QString recordPathIn(const QString& folder, const QDate& date) {
    const QString stem = folder + QLatin1Char('/') + recordDateText(date) + u("-第");
    int n = 1;
    while (QFileInfo(stem + QString::number(n) + u("次.xl")).isFile()) ++n;
    return stem + QString::number(n) + u("次.xl");
}

QString foreignPupilFolderText(const QString& pupil) {
    return u("练习者文件夹“") + pupil + u("”属于另一个账户，不能保存记录。");
}

// A missing folder passes. Otherwise the entry itself, a link included, must belong to the
// effective user.
void checkPupilFolderOwner(const QString& baseDir, const QString& pupil) {
    struct stat info;
    const QByteArray path = QFile::encodeName(pupilFolder(baseDir, pupil));
    if (::lstat(path.constData(), &info) != 0) return;
    if (info.st_uid != ::geteuid()) throw AppError(foreignPupilFolderText(pupil));
}

// Both failures throw the record file's error, since the folder exists only to hold that record.
void preparePupilFolder(const QString& folder, const QString& recordPath) {
    const QByteArray path = QFile::encodeName(folder);
    // 0700 whatever the umask: a pupil's records are the pupil's, in a job folder every
    // account may write.
    if (::mkdir(path.constData(), 0700) == 0) {
        // mkdir's mode is cut down by the umask; chmod sets 0700 exactly.
        if (::chmod(path.constData(), 0700) != 0) throw AppError::cannotCreateFile(recordPath);
        return;
    }
    if (errno != EEXIST) throw AppError::cannotCreateFile(recordPath);
    // What is there already is written into only when it is a folder of this account; a
    // link at the name is refused here and never followed.
    const Fd dir{::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat info;
    if (dir.fd < 0 || ::fstat(dir.fd, &info) != 0 || info.st_uid != ::geteuid())
        throw AppError::cannotCreateFile(recordPath);
}

// Without the file, or without the key, accountIsPupil keeps its default. Only the value
// "account", after trimming, turns it on.
PupilSettings readPupilSettings(const QString& baseDir) {
    PupilSettings settings;
    const QString file = baseDir + QStringLiteral("/numora.conf");
    if (!QFileInfo(file).isFile()) return settings;
    const QSettings ini(file, QSettings::IniFormat);
    settings.accountIsPupil = ini.value(QStringLiteral("pupils/default")).toString().trimmed() ==
                              QLatin1String("account");
    return settings;
}

// Empty when the effective user has no password entry.
QString accountLoginName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Does nothing unless the setting is on and the login name passes the name check. Whether the
// folder exists is not looked at here.
void PupilChoice::startWith(const PupilSettings& settings, const QString& loginName) {
    if (!settings.accountIsPupil) return;
    if (checkPupilName(loginName, {}) != PupilNameError::None) return;
    choose(trimPupilName(loginName));
}

// A chosen pupil missing from names is dropped and the choice marked undecided. The last chosen
// name is cleared too when it was that pupil.
void PupilChoice::keepOnlyAmong(const QStringList& names) {
    if (!m_pupil || names.contains(*m_pupil)) return;
    if (m_lastChosen == *m_pupil) m_lastChosen.clear();
    m_pupil.reset();
    m_decided = false;
}

// nullopt (the job folder) also counts as decided. It leaves the last chosen name as it was.
void PupilChoice::choose(const std::optional<QString>& pupil) {
    m_decided = true;
    m_pupil = pupil;
    if (pupil) m_lastChosen = *pupil;
}

}  // namespace numora
