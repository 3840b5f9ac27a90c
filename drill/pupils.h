#pragma once

// Pupils on a shared computer. A pupil is a folder of the job folder named after the pupil:
// the records of a drill go there, and the review reads that folder alone. With no pupil
// chosen, records stay in the job folder itself and nothing is asked.
//
// Use at log-in:
//     if (!choice.decided() && !listPupils(baseDir).isEmpty()) ask, then choice.choose(...)
//     if (choice.pupil()) checkPupilFolderOwner(baseDir, *choice.pupil());   // may throw
//     const QString folder = recordFolder(baseDir, choice.pupil());
// and at the save, before the record is written into a pupil's folder:
//     preparePupilFolder(folder, recordPath);                                 // may throw

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace numora {

enum class PupilNameError { None, Empty, TooLong, BadCharacter, Taken };

// Characters, not UTF-16 units: "𠀀" counts one.
constexpr int kPupilNameMaxLength = 16;

// The name as it is used: blanks removed at both ends. Tabs and line breaks are no blanks;
// they stay and break the name rules.
QString trimPupilName(const QString& typed);

// The first rule the typed name breaks, after trimming. Taken compares with the existing
// names exactly.
PupilNameError checkPupilName(const QString& typed, const QStringList& existing);

// The warning for an error; empty for None.
QString pupilNameErrorText(PupilNameError error);

// baseDir + "/job" and baseDir + "/job/" + name.
QString jobFolder(const QString& baseDir);
QString pupilFolder(const QString& baseDir, const QString& pupil);

// Where records go and what the review reads: the pupil's folder, or the job folder.
QString recordFolder(const QString& baseDir, const std::optional<QString>& pupil);

// Where the viewer's open dialog starts: the pupil's folder when it exists, else the job
// folder.
QString viewerStartFolder(const QString& baseDir, const std::optional<QString>& pupil);

// The pupils: the real folders of the job folder (links are not followed) whose names are
// UTF-8 and keep the name rules, in Chinese collation order. A missing job folder has none.
QStringList listPupils(const QString& baseDir);

// Sorts names in Chinese (zh_CN) collation order, ties broken by the names' code points.
void sortPupilNames(QStringList& names);

// folder + "/<date>-第<n>次.xl" with the first n from 1 for which no file of that name
// exists, as records in the job folder are named.
QString recordPathIn(const QString& folder, const QDate& date);

// "练习者文件夹“NAME”属于另一个账户，不能保存记录。"
QString foreignPupilFolderText(const QString& pupil);

// Throws AppError with foreignPupilFolderText when anything at the pupil's name in the
// job folder (a folder, a file, a link) belongs to another account. A missing folder
// passes: it is made at the save.
void checkPupilFolderOwner(const QString& baseDir, const QString& pupil);

// Makes the pupil's folder with mode 0700 when it is missing. Throws
// AppError::cannotCreateFile(recordPath) when it cannot be made or is no folder of this
// account: a link at the name (never followed), a file, another account's folder.
void preparePupilFolder(const QString& folder, const QString& recordPath);

// numora.conf in the program's folder (INI): "[pupils] default=account" makes the login
// name of the account the pupil chosen at start. A missing file sets nothing.
struct PupilSettings {
    bool accountIsPupil = false;
};
PupilSettings readPupilSettings(const QString& baseDir);

// The login name of the account the program runs as; empty when it has none.
QString accountLoginName();

// The pupil chosen in this run, or none. Until a choice is made (or the settings make
// one), the log-in asks when pupils exist.
class PupilChoice {
  public:
    // The choice the settings make at start: the account's login name when they say so
    // and it keeps the name rules.
    void startWith(const PupilSettings& settings, const QString& loginName);

    bool decided() const { return m_decided; }
    const std::optional<QString>& pupil() const { return m_pupil; }
    // The pupil chosen last in this run, kept when "不记名" followed; empty if none yet.
    const QString& lastChosen() const { return m_lastChosen; }
    void choose(const std::optional<QString>& pupil);
    // Forgets a pupil who is not among names, as if none had been chosen yet.
    void keepOnlyAmong(const QStringList& names);

  private:
    bool m_decided = false;
    std::optional<QString> m_pupil;
    QString m_lastChosen;
};

}  // namespace numora
