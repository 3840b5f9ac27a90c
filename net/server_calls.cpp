/*
 * Runs each call on the school's server as one prepared statement with bound values, on a
 * QSqlDatabase the caller owns, and turns its failure into text, or into a SubmitOutcome for
 * drills. openConnection comes first: it sets the session's statement timeout and closes the
 * connection again when that fails, so no session runs without it. Every message passes through
 * errorText, which removes the connection's password. importRoster is the only call that opens its
 * own transaction.
 */
#include "net/server_calls.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "net/server_settings.h"

namespace numora::net {

// SQLSTATE codes have five characters. Only class NM or 22 is a refusal: "22P02" is one, while
// "08006" (connection failure) or "57014" (statement timeout) is not, so that drill is kept and
// sent again.
bool isRefusal(const QString& sqlState) {
    return sqlState.size() == 5 &&
           (sqlState.startsWith(QLatin1String("NM")) || sqlState.startsWith(QLatin1String("22")));
}

// With database text "relation x does not exist" and driver text "Unable to execute", the result
// is "Unable to execute: relation x does not exist". When the database text already contains the
// driver text, or the driver text is empty, it stands alone. With empty database text, the driver
// text is used.
QString errorText(const QSqlError& error, const QSqlDatabase& db) {
    QString text = error.databaseText().trimmed();
    const QString driverText = error.driverText().trimmed();
    if (text.isEmpty())
        text = driverText;
    else if (!driverText.isEmpty() && !text.contains(driverText))
        text = driverText + QStringLiteral(": ") + text;
    return withoutPassword(text, db.password());
}

QString openConnection(QSqlDatabase& db) {
    // An open connection is left as it is, and its timeout is not sent again.
    if (db.isOpen()) return QString();
    if (!db.open()) {
        const QString text = errorText(db.lastError(), db);
        db.close();
        // An empty string means success to the caller, so an empty driver message is replaced.
        return text.isEmpty() ? QStringLiteral("cannot connect to the server") : text;
    }
    QSqlQuery set(db);
    // The value is in milliseconds: 10 s gives "SET statement_timeout = 10000".
    if (!set.exec(QStringLiteral("SET statement_timeout = %1").arg(kTimeoutSeconds * 1000))) {
        const QString text = errorText(set.lastError(), db);
        db.close();
        return text;
    }
    return QString();
}

// The eleven placeholders are bound by position, in the order of numora.submit_drill's parameters.
// The id and start time go as text and are cast on the server; the answers go as one JSON text
// cast to jsonb.
SubmitResult submitDrill(QSqlDatabase& db, const DrillSubmission& drill) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "SELECT numora.submit_drill(?::uuid, ?, ?, ?::timestamptz, ?, ?, ?, ?, ?, ?, "
            "?::jsonb)")))
        return {SubmitOutcome::Failed, errorText(q.lastError(), db)};
    q.addBindValue(drill.id.toString(QUuid::WithoutBraces));
    q.addBindValue(drill.className);
    q.addBindValue(drill.pupil);
    // Turned to UTC first, so the text ends in Z and names the same instant whatever the local
    // time zone.
    q.addBindValue(drill.startedAt.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(drill.rangeTitle);
    q.addBindValue(modeName(drill.mode));
    q.addBindValue(drill.amount);
    q.addBindValue(drill.answered);
    q.addBindValue(drill.correct);
    q.addBindValue(drill.seconds);
    q.addBindValue(QString::fromUtf8(answersJson(drill)));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        // Every other error, a lost connection or a timeout included, is Failed, so the drill is
        // sent again later.
        return {isRefusal(error.nativeErrorCode()) ? SubmitOutcome::Refused : SubmitOutcome::Failed,
                errorText(error, db)};
    }
    if (!q.next()) return {SubmitOutcome::Failed, QStringLiteral("the server gave no answer")};
    // The function's one boolean tells a first store (true) from an id already stored (false).
    return {q.value(0).toBool() ? SubmitOutcome::Stored : SubmitOutcome::AlreadyStored, QString()};
}

// Rows keep the server's order. No rows gives an empty list, not nullopt. error is written only on
// failure.
std::optional<QStringList> fetchRoster(QSqlDatabase& db, const QString& className, QString* error) {
    QSqlQuery q(db);
    // Rows are read once from front to back, so the driver need not keep them for scrolling back.
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT numora.class_roster(?)"))) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    q.addBindValue(className);
    if (!q.exec()) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    QStringList names;
    while (q.next()) names.append(q.value(0).toString());
    return names;
}

std::optional<QList<ClassTableRow>> fetchClassTable(QSqlDatabase& db, const QString& className,
                                                    QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The moment as text with its offset: the driver's own conversion of timestamptz drops it.
    if (!q.prepare(QStringLiteral(
            "SELECT class, pupil, to_json(started_at) #>> '{}', range_title, mode, amount, "
            "answered, correct, seconds FROM numora.class_table WHERE class = ? "
            "ORDER BY pupil, started_at"))) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    q.addBindValue(className);
    if (!q.exec()) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    QList<ClassTableRow> rows;
    while (q.next()) {
        ClassTableRow r;
        r.className = q.value(0).toString();
        r.pupil = q.value(1).toString();
        // Parsing the text keeps its offset, such as +02:00 at its end. Text that does not parse
        // gives an invalid QDateTime.
        r.startedAt = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
        r.rangeTitle = q.value(3).toString();
        // Any mode text other than Count's name, an unknown one included, becomes Timed.
        r.mode = q.value(4).toString() == modeName(DrillMode::Count) ? DrillMode::Count
                                                                     : DrillMode::Timed;
        r.amount = q.value(5).toInt();
        r.answered = q.value(6).toInt();
        r.correct = q.value(7).toInt();
        r.seconds = q.value(8).toInt();
        rows.append(r);
    }
    return rows;
}

std::optional<QStringList> fetchClasses(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT class FROM numora.roster ORDER BY class"))) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    QStringList classes;
    while (q.next()) classes.append(q.value(0).toString());
    return classes;
}

std::optional<QList<WrongQuestion>> fetchWrongQuestions(QSqlDatabase& db, const QString& className,
                                                        QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT question, wrong, answered FROM numora.class_wrong_questions(?)"))) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    q.addBindValue(className);
    if (!q.exec()) {
        *error = errorText(q.lastError(), db);
        return std::nullopt;
    }
    QList<WrongQuestion> questions;
    while (q.next())
        questions.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()});
    return questions;
}

std::optional<RosterImport> importRoster(QSqlDatabase& db, const QList<RosterEntry>& entries,
                                         int* failedLine, QString* error) {
    *failedLine = 0;
    if (!db.transaction()) {
        *error = errorText(db.lastError(), db);
        return std::nullopt;
    }
    QSqlQuery add(db);
    // Prepared once, then run once per entry with that entry's two values.
    if (!add.prepare(QStringLiteral("SELECT numora.add_pupil(?, ?)"))) {
        *error = errorText(add.lastError(), db);
        db.rollback();
        return std::nullopt;
    }
    RosterImport result;
    for (const RosterEntry& e : entries) {
        add.addBindValue(e.className);
        add.addBindValue(e.pupil);
        // A call that returns no row also fails the entry.
        if (!add.exec() || !add.next()) {
            *failedLine = e.line;
            *error = errorText(add.lastError(), db);
            // The rollback undoes the pupils added by earlier entries, so the roster gains all of
            // them or none.
            db.rollback();
            return std::nullopt;
        }
        if (add.value(0).toBool())
            ++result.added;
        else
            ++result.existing;
    }
    // Qt's docs warn that a commit can fail while a query is still active, so the last result is
    // released first. With no entries nothing ran, and an empty transaction is committed.
    add.finish();
    if (!db.commit()) {
        *error = errorText(db.lastError(), db);
        db.rollback();
        return std::nullopt;
    }
    return result;
}

}  // namespace numora::net
