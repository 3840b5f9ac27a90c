/*
 * Turns the server's class-table rows into CSV bytes. namedDrills sorts the rows by pupil, then
 * start, and numbers each pupil's drills within each local date. classTableCsv writes a UTF-8
 * byte-order mark, a header row, then one csvRow per named drill. csvRow joins fields escaped by
 * csvField, and textField guards the pupil column against being read as a spreadsheet formula.
 */
#include "net/class_table_csv.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "tools/record_figures.h"

namespace numora::net {

namespace {

QByteArray csvField(const QString& text) {
    static const QString special = QStringLiteral(",\"\r\n");
    // A field with no comma, quote, CR or LF is written bare; otherwise its quotes are doubled and
    // the whole is wrapped, so a"b,c becomes "a""b,c".
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

}  // namespace

QString textField(const QString& text) {
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // Only the first character counts: "-5" becomes "'-5", while "a=b" and an empty text stay as
    // they are.
    if (!text.isEmpty() && formulaStart.contains(text[0])) return QLatin1Char('\'') + text;
    return text;
}

QByteArray csvRow(const QStringList& fields) {
    QByteArray row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        row += csvField(fields[i]);
    }
    row += "\r\n";
    return row;
}

QList<NamedDrill> namedDrills(QList<ClassTableRow> rows) {
    // The stable sort keeps rows with the same pupil and start in the order they came.
    std::stable_sort(rows.begin(), rows.end(), [](const ClassTableRow& a, const ClassTableRow& b) {
        const int c = a.pupil.compare(b.pupil);
        return c != 0 ? c < 0 : a.startedAt < b.startedAt;
    });
    QList<NamedDrill> named;
    named.reserve(rows.size());
    QHash<QString, int> numberOfDay;  // pupil + date -> drills so far
    for (const ClassTableRow& r : rows) {
        const QDate date = r.startedAt.toLocalTime().date();
        // The key joins pupil and ISO date with a NUL so a name cannot run into the date; counting
        // in sorted order gives the day's earliest drill 1.
        const int number = ++numberOfDay[r.pupil + QChar(0) + date.toString(Qt::ISODate)];
        const QString recordName =
            QStringLiteral("%1-%2-%3-").arg(date.year()).arg(date.month()).arg(date.day()) +
            QString::fromUtf8("第%1次").arg(number);
        named.append({r, recordName, date, number});
    }
    return named;
}

QByteArray classTableCsv(QList<ClassTableRow> rows) {
    QByteArray out("\xEF\xBB\xBF");
    out += csvRow(QString::fromUtf8("文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,"
                                    "用时（秒）,每分钟题数")
                      .split(QLatin1Char(',')));
    for (const NamedDrill& d : namedDrills(std::move(rows))) {
        const ClassTableRow& r = d.row;
        // The rate and per-minute fields are left empty when their divisor is zero, rather than
        // handing oneDecimal a zero.
        out += csvRow({
            textField(r.pupil),
            d.recordName,
            d.date.toString(QStringLiteral("yyyy-MM-dd")),
            r.mode == DrillMode::Timed ? QString::fromUtf8("定时") : QString::fromUtf8("定量"),
            QString::number(r.amount),
            QString::number(r.answered),
            QString::number(r.correct),
            r.answered == 0 ? QString() : oneDecimal(r.correct, r.answered, 100),
            QString::number(r.seconds),
            r.seconds == 0 ? QString() : oneDecimal(r.answered, r.seconds, 60),
        });
    }
    return out;
}

}  // namespace numora::net
