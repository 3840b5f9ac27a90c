#pragma once

// The calls the programs make on the school's server, each one statement with bound values,
// on a QSqlDatabase of the calling thread. They never wait longer than the connection's
// timeouts; the network thread, numora-admin and the tests share them.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "net/drill_submission.h"
#include "net/roster_csv.h"

class QSqlError;

namespace numora::net {

// The SQLSTATE of a refusal: the server's checks (class NM) or data it can never take (class
// 22, data exceptions). Sending the same thing again cannot succeed.
bool isRefusal(const QString& sqlState);

// A failed call's text: the server's message or the driver's, without the connection's
// password.
QString errorText(const QSqlError& error, const QSqlDatabase& db);

// Opens the connection when it is not open and sets the statement timeout; an empty string on
// success, else why not (without the password).
QString openConnection(QSqlDatabase& db);

enum class SubmitOutcome {
    Stored,         // committed now
    AlreadyStored,  // committed before (a retry): nothing changed
    Refused,        // the server's checks refused it: never send it again
    Failed,         // no answer, or not one the drill is to blame for: send it again later
};

struct SubmitResult {
    SubmitOutcome outcome = SubmitOutcome::Failed;
    QString message;  // why it was refused or failed
};

// Submits a drill and all its answers in one transaction, keyed by its id.
SubmitResult submitDrill(QSqlDatabase& db, const DrillSubmission& drill);

// The roster of a class in the server's order; nullopt with *error set when the call failed
// (an unknown class has an empty roster).
std::optional<QStringList> fetchRoster(QSqlDatabase& db, const QString& className, QString* error);

// One row of numora.class_table.
struct ClassTableRow {
    QString className;
    QString pupil;
    QDateTime startedAt;
    QString rangeTitle;
    DrillMode mode = DrillMode::Timed;
    int amount = 0;
    int answered = 0;
    int correct = 0;
    int seconds = 0;
};

// A class's rows of numora.class_table (for members of numora_teacher), by pupil, then time.
std::optional<QList<ClassTableRow>> fetchClassTable(QSqlDatabase& db, const QString& className,
                                                    QString* error);

// The classes of the roster, sorted (for members of numora_teacher).
std::optional<QStringList> fetchClasses(QSqlDatabase& db, QString* error);

// A question of a class that pupils got wrong in their latest answer to it.
struct WrongQuestion {
    QString question;
    int wrong = 0;     // pupils whose latest answer to it was wrong
    int answered = 0;  // pupils who answered it
};

// numora.class_wrong_questions: most pupils wrong first.
std::optional<QList<WrongQuestion>> fetchWrongQuestions(QSqlDatabase& db, const QString& className,
                                                        QString* error);

struct RosterImport {
    int added = 0;
    int existing = 0;  // already on the roster, left as they were
};

// Adds the pupils in one transaction (numora.add_pupil, for members of numora_teacher): all of
// them or, on any failure, none; then *failedLine is the entry's line (0 when the failure
// belongs to no line) and *error why.
std::optional<RosterImport> importRoster(QSqlDatabase& db, const QList<RosterEntry>& entries,
                                         int* failedLine, QString* error);

}  // namespace numora::net
