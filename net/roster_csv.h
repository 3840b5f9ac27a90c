#pragma once

// A school's roster as a CSV file: UTF-8 with or without a byte-order mark, the header row
// "班级,姓名", then one pupil per row.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace numora::net {

// Why a pupil's name cannot be used (the program's texts), or an empty string when it can:
// 1 to 16 characters after trimming blanks at both ends, no "/", "\" or control character,
// not starting with ".". The name is taken trimmed.
QString pupilNameProblem(const QString& trimmedName);
// The same for a class: 1 to 32 characters after trimming, no control character.
QString classNameProblem(const QString& trimmedName);

struct RosterEntry {
    int line = 0;  // line number in the file, the header being line 1
    QString className;
    QString pupil;
};

struct RosterProblem {
    int line = 0;
    QString text;
};

struct ParsedRoster {
    QList<RosterEntry> entries;     // names trimmed
    QList<RosterProblem> problems;  // every bad row; when there are any, nothing is to be imported
};

// Fields may be quoted ("..." with "" for a quote, line ends inside quotes allowed); CR LF, LF
// or CR end a row; blank rows are passed over. Problems: bad UTF-8, a header other than
// 班级,姓名, a row with other than two fields, a bad class or pupil name, a pupil twice in
// the same class.
ParsedRoster parseRosterCsv(const QByteArray& bytes);

// The largest roster file read.
constexpr qint64 kRosterFileLimit = 16 * 1024 * 1024;

// Reads and parses a roster file. Throws AppError "Cannot open file <path>" when it cannot be
// read and "<path> is too large" beyond kRosterFileLimit.
ParsedRoster readRosterFile(const QString& path);

}  // namespace numora::net
