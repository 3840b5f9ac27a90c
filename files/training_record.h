#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "files/text_rows.h"

namespace numora {

// Date part of a record name: year-month-day without leading zeros, as 2003-5-12.
QString recordDateText(const QDate& date);

// BaseDir + "/job/<date>-第<n>次.xl" with the first n from 1 for which no file of that
// name exists (a folder of that name does not count). Nothing is created.
QString chooseRecordPath(const QString& baseDir, const QDate& date);

// The first free name of the same day numbered from the given path's number on; the path
// itself when no file of that name exists. Used at save time so that a record written by
// another run since start-up is never replaced.
QString freeRecordPath(const QString& recordPath);

// "第<n>题    <question><answer>    √" (or "×"), GBK bytes; the question row is copied as
// it is and the answer is written by the number rule.
QByteArray recordLine(int number, const QByteArray& question, long double answer, bool right);

// The line the start press writes is numbered 0; no real answer has that number.
bool isStartLine(const QByteArray& line);

// The three closing lines of a drill, GBK bytes.
Rows timedSummary(const QString& amountText, int answered, int correct);
Rows countSummary(const QString& amountText, int secondsUsed, int correct);

}  // namespace numora
