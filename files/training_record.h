#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "files/rows.h"

namespace numora {

// Date part of a record name: year-month-day without leading zeros, as 2003-5-12.
QString recordDateText(const QDate& date);

// BaseDir + "/job/<date>-第<n>次.xl" with the first n from 1 for which no file of that
// name exists (a folder of that name does not count). Nothing is created.
QString chooseRecordPath(const QString& baseDir, const QDate& date);

// The first free name of the same day numbered from the given path's number on; the path
// itself when nothing of that name exists. Any entry counts as taken: a file, a folder, a
// symbolic link even when it points nowhere. A hint only: saveRecordFile decides.
QString freeRecordPath(const QString& recordPath);

// Saves a record under the first free name of the same day numbered from the given path's
// number on, and returns the name used. The lines are written whole to a temporary file in
// the same folder, which is then linked to the name in one step that fails when anything
// has that name; the next number is then tried. So no other record, file or link is ever
// replaced or written through, and two runs saving at once keep a record each. The
// temporary file is gone afterwards, whatever happened. Throws "Cannot create file <name>"
// (the name being tried) when the folder is missing or not writable or the write fails.
QString saveRecordFile(const QString& recordPath, const Rows& lines);

// "第<n>题    <question><answer>    √" (or "×"), GBK bytes; the question row is copied as
// it is and the answer is written by the number rule.
QByteArray recordLine(int number, const QByteArray& question, long double answer, bool right);

// The line the start press writes is numbered 0; no real answer has that number.
bool isStartLine(const QByteArray& line);

// The three closing lines of a drill, GBK bytes.
Rows timedSummary(const QString& amountText, int answered, int correct);
Rows countSummary(const QString& amountText, int secondsUsed, int correct);

}  // namespace numora
