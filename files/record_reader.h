#pragma once

// Reading training records back: which files of a folder are records, in which order, and
// what their lines say. Shared by the review range and the progress figures; nothing here
// writes to a file.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace numora {

// A record larger than this is read only up to here, as far as it holds whole lines.
constexpr qint64 kRecordReadLimit = 16 * 1024 * 1024;

// What a record's name tells: "2003-5-12-第3次.xl" is 12 May 2003, number 3.
struct RecordName {
    QDate date;
    int number = 0;
};

// The name as the program writes it: year-month-day without leading zeros, "-第", n
// without leading zeros, "次.xl"; the date must exist and n be at least 1.
std::optional<RecordName> parseRecordName(const QString& fileName);

// Names are the file system's bytes: a name that is not UTF-8 (a folder copied from a GBK
// system) is shown decoded as GBK and opened by its bytes.
struct RecordFile {
    QString path;           // full path of the file, as shown
    QByteArray nativePath;  // full path of the file, as the file system holds it
    QString folder;  // folder relative to the listed one, "/" between names; empty for itself
    QString name;    // file name without ".xl"
    QDate date;
    int number = 0;
};

// The record files of a folder (regular files, or links to them, with a record name), by
// folder, then date, then number, oldest first. Recursive: subfolders too (links to folders
// are not followed), each folder's records together, folders ordered name by name. A missing
// or unreadable folder gives none.
QList<RecordFile> listRecordFiles(const QString& folder, bool recursive = false);

// "第<n>题    <question and typed answer>    √" (or "×") with n at least 1, as GBK bytes.
struct RecordLine {
    int number = 0;
    QByteArray piece;  // question and typed answer side by side, as GBK bytes
    bool right = false;
};

// nullopt for the start line, summary lines and anything of another form.
std::optional<RecordLine> parseRecordLine(const QByteArray& row);

enum class RecordMode { Timed, FixedCount };

// The three closing lines of a record, in the order the ending writes them.
struct RecordSummary {
    RecordMode mode = RecordMode::Timed;
    QString amountText;  // the amount box's text as written in line 1, without the unit
    qint64 second = 0;   // 完成题数 (timed) or 完成时间 in seconds (fixed count)
    qint64 correct = 0;  // 正确题数
};

struct RecordContent {
    QList<RecordLine> lines;  // record lines in file order
    // The three summary lines when the record ends with them (trailing empty rows aside);
    // a shortened record has none.
    std::optional<RecordSummary> summary;
    // Record lines that stand before the summary: the questions a fixed-count drill answered.
    qsizetype linesBeforeSummary = 0;
    // Rows that are neither record lines nor the summary (blank rows at the very end aside):
    // the file is not as the drill writes records.
    bool otherRows = false;
};

// Parses a record's bytes. Text is read as the viewer reads it: a record that is valid UTF-8
// and not plain ASCII (re-saved by a text editor) is taken as UTF-8 and its pieces are given
// as GBK bytes, like every other record's. Rows of other forms are passed over (and
// otherRows set); content cut off inside a row (a record read only up to the limit) loses
// that last row.
RecordContent parseRecord(const QByteArray& bytes, bool cutShort = false);

// Reads a record file (at most kRecordReadLimit bytes of it) and parses it; nullopt when it
// is not a regular file or cannot be opened or read.
std::optional<RecordContent> readRecord(const QString& path);
// The same for a listed record, opened by its bytes.
std::optional<RecordContent> readRecord(const RecordFile& file);

}  // namespace numora
