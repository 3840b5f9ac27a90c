#pragma once

// What records give at a glance: per record the answered and right counts and the time,
// the points of a folder's progress chart and the class table of a whole job folder.
//
// Use in the viewer:
//     chart:  const QList<ChartPoint> points = chartPoints(QFileInfo(shownRecord).path());
//             mark the point whose isSameFile(shownRecord) is true;
//     export: exportClassTable(baseDir + "/job", chosenPath);   // throws "Cannot create file"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "files/record_reader.h"

namespace numora {

struct RecordFigures {
    RecordMode mode = RecordMode::Timed;
    QString amountText;  // the amount as line 1 shows it, without its unit
    qint64 answered = 0;
    qint64 right = 0;
    qint64 seconds = 0;

    // right ÷ answered × 100; nullopt when nothing was answered.
    std::optional<double> percentRight() const;
    // answered ÷ seconds × 60; nullopt when no time passed.
    std::optional<double> perMinute() const;
};

// From a record's three summary lines. Timed: answered = 完成题数, right = 正确题数,
// seconds = the training time (the amount, as the record keeps no other time; so a timed
// drill ended early counts its whole amount). Fixed count: answered = the record lines
// before the summary, right = 正确题数, seconds = 完成时间. nullopt for a record without its
// three summary lines, one with rows of another form, a timed amount that is no whole number
// of seconds, or more right than answered.
std::optional<RecordFigures> recordFigures(const RecordContent& record);

struct ChartPoint {
    QString path;  // full path of the record
    QString name;  // file name without ".xl"
    QDate date;
    int number = 0;
    RecordFigures figures;

    // True when this point is the record at the given path (links and "./" resolved).
    bool isSameFile(const QString& otherPath) const;
};

// A point for every record of the folder (not its subfolders) that gives figures, in the
// order of the dates and numbers in their names. A missing folder gives none.
QList<ChartPoint> chartPoints(const QString& folder);

// The class table of a job folder and all its subfolders, as the bytes of a CSV file:
// UTF-8 with a byte-order mark, CR LF after every row, fields quoted only when they hold
// a comma, a quote or a line end, one row per record with figures after the header row,
// sorted by folder, then date, then number. A text field (folder, record name, amount) that
// starts with "=", "+", "-", "@", a tab or a CR is written as "'" and the text, in quotes,
// so a spreadsheet does not run it as a formula.
QByteArray classTableCsv(const QString& jobFolder);

// Writes classTableCsv(jobFolder) to targetPath whole or not at all (an existing file is
// replaced); throws "Cannot create file <targetPath>" when it cannot.
void exportClassTable(const QString& jobFolder, const QString& targetPath);

// "66.7": value × 10 rounded half up, written with one decimal (for the table's rates).
QString oneDecimal(qint64 numerator, qint64 denominator, qint64 scale);

}  // namespace numora
