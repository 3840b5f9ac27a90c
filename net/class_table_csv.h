#pragma once

// The server's class table in the CSV format of the viewer's class table, with the folder
// column holding the pupil.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "net/server_calls.h"

namespace numora::net {

// UTF-8 with a byte-order mark, CR LF after every row, the viewer's header row, one row per
// drill by pupil, then start; the record column names the drill as the pupil's record of that
// day would be named ("2026-12-7-第2次", numbered by start on the computer's local date).
// Fields are quoted when they hold a comma, a quote or a line end, and a name starting with
// "=", "+", "-", "@", a tab or CR gains a leading "'" so a spreadsheet takes it as text.
QByteArray classTableCsv(QList<ClassTableRow> rows);

// The two rules of those files, for the other tables written the same way: a text that
// starts with "=", "+", "-", "@", a tab or CR with a leading "'"; a row of fields, each quoted
// when it holds a comma, a quote or a line end, ended by CR LF.
QString textField(const QString& text);
QByteArray csvRow(const QStringList& fields);

// The rows by pupil, then start (the order of the CSV file), each with the name of the
// pupil's record of that day it stands for: "2026-12-7-第2次", numbered by start on the
// computer's local date.
struct NamedDrill {
    ClassTableRow row;
    QString recordName;
    QDate date;  // local
    int number = 0;
};
QList<NamedDrill> namedDrills(QList<ClassTableRow> rows);

}  // namespace numora::net
