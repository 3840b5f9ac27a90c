// numora-admin: sets up the network edition's database on a school's PostgreSQL server and
// looks after it (teachers, rosters, the class table).

#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTextStream>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "admin/admin_connection.h"
#include "admin/schema_setup.h"
#include "base/app_error.h"
#include "base/gbk.h"
#include "files/file_writer.h"
#include "files/question_bank.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "net/class_table_csv.h"
#include "net/competition_calls.h"
#include "net/roster_csv.h"
#include "net/scram.h"
#include "net/server_calls.h"

using namespace numora;

namespace {

// Exit codes: 0 on success, kFailed when the work itself fails, kUsage for a wrong command line.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Messages and progress go to stderr in the local encoding, while out writes UTF-8 to stdout, so
// redirected output holds only results such as the numora.conf block or a competition id.
void err(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

void out(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// Opens the connection through net::openConnection, whose empty result means success; on failure
// the reason is printed and false returned, so every command only needs to return kFailed.
bool open(QSqlDatabase& db) {
    const QString error = net::openConnection(db);
    if (error.isEmpty()) {
        // "already exists, skipping" and the like are no news to the administrator.
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
        return true;
    }
    err(QStringLiteral("numora-admin: cannot connect: %1").arg(error));
    return false;
}

// The statement text for a role's password, built by the server with the name as an
// identifier and the verifier as a literal (both bound values, never pasted into SQL here).
bool runFormatted(QSqlDatabase& db, const QString& format, const QString& name,
                  const QByteArray& verifier, QString* error) {
    QSqlQuery build(db);
    if (!build.prepare(QStringLiteral("SELECT format(?::text, ?::text, ?::text)"))) {
        *error = net::errorText(build.lastError(), db);
        return false;
    }
    build.addBindValue(format);
    build.addBindValue(name);
    build.addBindValue(QString::fromLatin1(verifier));
    if (!build.exec() || !build.next()) {
        *error = net::errorText(build.lastError(), db);
        return false;
    }
    QSqlQuery run(db);
    if (!run.exec(build.value(0).toString())) {
        *error = net::errorText(run.lastError(), db);
        return false;
    }
    return true;
}

// Runs one prepared statement with positional values and returns the first column of its first
// row. error is written only on failure, and "no answer from the server" is used when the query
// gave no row and no driver error.
std::optional<QVariant> scalar(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                               QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = net::errorText(q.lastError(), db);
        return std::nullopt;
    }
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        *error = q.lastError().isValid() ? net::errorText(q.lastError(), db)
                                         : QStringLiteral("no answer from the server");
        return std::nullopt;
    }
    return q.value(0);
}

// A value as numora.conf must hold it: in double quotes when QSettings would otherwise cut it
// at ";", read it as a list at "," or trim its blanks.
QString iniValue(const QString& value) {
    // Example: "abc" stays as is; "a;b" becomes "a;b" in double quotes; x"y becomes x\"y in double
    // quotes; an empty value or one with leading or trailing blanks is quoted too.
    static const QString special = QStringLiteral(";,\"\\#=");
    const bool plain =
        !value.isEmpty() && value == value.trimmed() &&
        std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (plain) return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// 24 characters, each drawn from the system generator out of 57 letters and digits; the alphabet
// leaves out I, O, l, 0 and 1, and sizeof minus one drops the terminating zero from the count.
QString generatedPassword() {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QLatin1Char(
            alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof alphabet - 1))]);
    return password;
}

// The SQL folder and the password file are checked before connecting, so a wrong path fails
// without touching the server. The schema is applied next and the pupil role's password set. Last,
// the [server] block for the pupils' numora.conf is printed from what the server reports about its
// port, database and TLS.
int init(QSqlDatabase& db, const QCommandLineParser& args) {
    QString error;
    const QString folder = admin::findSqlFolder(args.value(QStringLiteral("sql-dir")));
    const QList<admin::SqlFile> files = admin::sqlFiles(folder, &error);
    if (files.isEmpty()) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    QString pupilPassword;
    if (args.isSet(QStringLiteral("pupil-password-file"))) {
        const QString path = args.value(QStringLiteral("pupil-password-file"));
        try {
            // Only the first line counts and every carriage return in it is removed, so a file
            // holding "secret\r\n" gives the password "secret".
            const QByteArray bytes = readFileBytes(path, 4096);
            pupilPassword =
                QString::fromUtf8(
                    bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')))
                    .remove(QLatin1Char('\r'));
        } catch (const AppError& e) {
            err(QStringLiteral("numora-admin: ") + e.message());
            return kFailed;
        }
        if (pupilPassword.isEmpty()) {
            err(QStringLiteral("numora-admin: the pupils' password file's first line is empty"));
            return kFailed;
        }
    }
    if (!open(db)) return kFailed;
    // Asked before the SQL files run, so the password step below can tell a numora_pupil this run
    // creates from one that existed before.
    const std::optional<QVariant> pupilExisted = scalar(
        db, QStringLiteral("SELECT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = ?)"),
        {QStringLiteral("numora_pupil")}, &error);
    if (!pupilExisted) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    // Each applied file is listed even when a later one fails, because files applied before the
    // failure stay applied.
    const QStringList applied = admin::applySqlFiles(db, files, &error);
    for (const QString& name : applied) err(QStringLiteral("applied %1").arg(name));
    if (!error.isEmpty()) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    if (applied.isEmpty()) err(QStringLiteral("the schema is up to date"));

    // Three cases: a password file sets that password; no file and a role new to this run get a
    // generated one; no file and an existing role keep its password, and no password= line is
    // printed.
    if (pupilPassword.isEmpty() && !pupilExisted->toBool()) pupilPassword = generatedPassword();
    if (!pupilPassword.isEmpty() &&
        !runFormatted(db, QStringLiteral("ALTER ROLE %I PASSWORD %L"),
                      QStringLiteral("numora_pupil"), net::scramVerifier(pupilPassword), &error)) {
        err(QStringLiteral("numora-admin: setting numora_pupil's password: ") + error);
        return kFailed;
    }

    // scalar writes error only when it fails, so if several fail the message shown is the last
    // failure's.
    const std::optional<QVariant> port =
        scalar(db, QStringLiteral("SELECT current_setting('port')"), {}, &error);
    const std::optional<QVariant> dbname =
        scalar(db, QStringLiteral("SELECT current_database()"), {}, &error);
    const std::optional<QVariant> ssl =
        scalar(db, QStringLiteral("SELECT current_setting('ssl')"), {}, &error);
    if (!port || !dbname || !ssl) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    // Without --server-name the host line uses this machine's own name, which the pupils'
    // computers may not resolve.
    const QString host = args.isSet(QStringLiteral("server-name"))
                             ? args.value(QStringLiteral("server-name"))
                             : QSysInfo::machineHostName();
    // With TLS on, the block asks for verify-full against a root certificate file the
    // administrator has to place; otherwise it asks for prefer.
    const bool tls = ssl->toString() == QLatin1String("on");
    out(QStringLiteral("; numora.conf of the pupils' computers (mode 0640, group users)"));
    out(QStringLiteral("[server]"));
    out(QStringLiteral("host=") + host);
    out(QStringLiteral("port=") + port->toString());
    out(QStringLiteral("dbname=") + dbname->toString());
    out(QStringLiteral("user=numora_pupil"));
    if (!pupilPassword.isEmpty()) out(QStringLiteral("password=") + iniValue(pupilPassword));
    if (tls) {
        out(QStringLiteral("sslmode=verify-full"));
        out(QStringLiteral("; the certificate of the authority that signed the server's"));
        out(QStringLiteral("sslrootcert=/etc/numora/root.crt"));
    } else {
        out(QStringLiteral("sslmode=prefer"));
    }
    out(QStringLiteral("; the class of this computer's pupils, as the roster names it"));
    // Left empty for each computer's installer to fill with a class name from the roster.
    out(QStringLiteral("class="));
    if (pupilPassword.isEmpty())
        err(
            QStringLiteral("numora_pupil's password is unchanged: the pupils' numora.conf keeps "
                           "its password= line (--pupil-password-file sets a new one)"));
    return 0;
}

// A line from standard input; on a terminal without echo.
std::optional<QString> readPassword(const QString& prompt) {
    // The prompt and echo handling apply only when standard input is a terminal, so a piped
    // password is read silently. The saved terminal settings are restored whether or not the read
    // succeeded. End of input gives nullopt, and a trailing carriage return is dropped.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

// Returns an empty string when the name is acceptable, otherwise the rule broken, worded to follow
// "a teacher's name is". The limit counts UTF-8 bytes, as PostgreSQL's identifiers do: 21 Chinese
// characters at 3 bytes each make 63 and pass, 22 do not.
QString teacherNameProblem(const QString& name) {
    if (name.isEmpty() || name.toUtf8().size() > 63) return QStringLiteral("1 to 63 bytes");
    for (QChar c : name)
        if (c.category() == QChar::Other_Control) return QStringLiteral("no control character");
    if (name.startsWith(QLatin1String("pg_")) || name.startsWith(QLatin1String("numora_")))
        return QStringLiteral("not starting with pg_ or numora_");
    return QString();
}

// The name is checked and the password read before connecting. Then three lookups decide what
// happens: the numora_teacher group must exist, and a role already carrying the name must be a
// member of it.
int addTeacher(QSqlDatabase& db, const QString& name) {
    if (const QString problem = teacherNameProblem(name); !problem.isEmpty()) {
        err(QStringLiteral("numora-admin: a teacher's name is %1").arg(problem));
        return kUsage;
    }
    const std::optional<QString> password =
        readPassword(QStringLiteral("Password for %1: ").arg(name));
    if (!password || password->isEmpty()) {
        err(QStringLiteral("numora-admin: no password on standard input"));
        return kFailed;
    }
    // Asked twice only on a terminal; a piped password is read once.
    if (::isatty(STDIN_FILENO)) {
        const std::optional<QString> again = readPassword(QStringLiteral("Again: "));
        if (!again || *again != *password) {
            err(QStringLiteral("numora-admin: the passwords differ"));
            return kFailed;
        }
    }
    if (!open(db)) return kFailed;
    QString error;
    // All three lookups share error and stop the command if any fails, before anything is changed.
    const std::optional<QVariant> group = scalar(
        db, QStringLiteral("SELECT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = ?)"),
        {QStringLiteral("numora_teacher")}, &error);
    const std::optional<QVariant> exists = scalar(
        db, QStringLiteral("SELECT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = ?)"),
        {name}, &error);
    const std::optional<QVariant> member =
        scalar(db,
               QStringLiteral("SELECT EXISTS (SELECT FROM pg_catalog.pg_auth_members m "
                              "JOIN pg_catalog.pg_roles r ON r.oid = m.member "
                              "JOIN pg_catalog.pg_roles g ON g.oid = m.roleid "
                              "WHERE r.rolname = ? AND g.rolname = 'numora_teacher')"),
               {name}, &error);
    if (!group || !exists || !member) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    if (!group->toBool()) {
        err(QStringLiteral("numora-admin: no role numora_teacher: run numora-admin init first"));
        return kFailed;
    }
    // New name: CREATE ROLE with membership in numora_teacher. Existing teacher: ALTER ROLE sets
    // the new password. Existing role outside the group: refused untouched.
    if (exists->toBool() && !member->toBool()) {
        err(QStringLiteral("numora-admin: a role %1 exists and is no teacher; nothing changed")
                .arg(name));
        return kFailed;
    }
    // Only the verifier from net::scramVerifier goes to the server, never the password as read.
    const QByteArray verifier = net::scramVerifier(*password);
    const QString format = exists->toBool() ? QStringLiteral("ALTER ROLE %I PASSWORD %L")
                                            : QStringLiteral(
                                                  "CREATE ROLE %I LOGIN PASSWORD %L IN ROLE "
                                                  "numora_teacher");
    if (!runFormatted(db, format, name, verifier, &error)) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    err(exists->toBool() ? QStringLiteral("teacher %1: new password set").arg(name)
                         : QStringLiteral("teacher %1 added").arg(name));
    return 0;
}

// Every problem found in the file is printed as path:line before any connection is made, and any
// problem stops the import.
int importRoster(QSqlDatabase& db, const QString& path) {
    net::ParsedRoster roster;
    try {
        roster = net::readRosterFile(path);
    } catch (const AppError& e) {
        err(QStringLiteral("numora-admin: ") + e.message());
        return kFailed;
    }
    if (!roster.problems.isEmpty()) {
        for (const net::RosterProblem& p : roster.problems)
            err(QStringLiteral("%1:%2: %3").arg(path).arg(p.line).arg(p.text));
        err(QStringLiteral("numora-admin: nothing imported"));
        return kFailed;
    }
    if (!open(db)) return kFailed;
    int failedLine = 0;
    QString error;
    const std::optional<net::RosterImport> imported =
        net::importRoster(db, roster.entries, &failedLine, &error);
    // failedLine above zero points the message at the roster line the server refused; otherwise
    // the error is not tied to a line.
    if (!imported) {
        if (failedLine > 0)
            err(QStringLiteral("%1:%2: %3").arg(path).arg(failedLine).arg(error));
        else
            err(QStringLiteral("numora-admin: ") + error);
        err(QStringLiteral("numora-admin: nothing imported"));
        return kFailed;
    }
    err(QStringLiteral("%1 pupils added, %2 already on the roster")
            .arg(imported->added)
            .arg(imported->existing));
    return 0;
}

// The class must appear on the roster first, so a mistyped name gets its own message instead of an
// empty table being written.
int exportTable(QSqlDatabase& db, const QString& className, const QString& path) {
    if (!open(db)) return kFailed;
    QString error;
    const std::optional<QVariant> known =
        scalar(db, QStringLiteral("SELECT EXISTS (SELECT FROM numora.roster WHERE class = ?)"),
               {className}, &error);
    if (!known) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    if (!known->toBool()) {
        err(QStringLiteral("numora-admin: no class %1 on the roster").arg(className));
        return kFailed;
    }
    const std::optional<QList<net::ClassTableRow>> rows =
        net::fetchClassTable(db, className, &error);
    if (!rows) {
        err(QStringLiteral("numora-admin: ") + error);
        return kFailed;
    }
    try {
        // writeFileAtomically writes the CSV; its failure is reported and the command returns
        // kFailed.
        writeFileAtomically(path, net::classTableCsv(*rows));
    } catch (const AppError& e) {
        err(QStringLiteral("numora-admin: ") + e.message());
        return kFailed;
    }
    err(QStringLiteral("%1 drills written to %2").arg(rows->size()).arg(path));
    return 0;
}

// The self-made bank of a folder holding make.tm and make.da as the program writes them (GBK).
bool readSelfMadeBank(const QString& folder, QStringList* questions, QStringList* answers) {
    try {
        for (const auto& [file, list] :
             {std::pair{"\\make.tm", questions}, std::pair{"\\make.da", answers}}) {
            list->clear();
            for (const QByteArray& row : splitRows(readBankFile(joinPath(folder, file))))
                list->append(fromGbk(row));
        }
    } catch (const AppError& e) {
        err(QStringLiteral("numora-admin: ") + e.message());
        return false;
    }
    if (questions->isEmpty() || questions->size() != answers->size()) {
        err(QStringLiteral("numora-admin: the self-made bank in %1 has %2 questions and %3 "
                           "answers; a competition needs the same number of each, at least one")
                .arg(folder)
                .arg(questions->size())
                .arg(answers->size()));
        return false;
    }
    return true;
}

// Every option is checked before connecting. The range must map to a title through
// net::competitionRangeTitle, whose empty result marks an entry outside the list. The mode must be
// timed or count, and the amount 1 to 100000. Only the self-made range also needs --bank-dir and a
// readable bank.
int startCompetition(QSqlDatabase& db, const QCommandLineParser& args) {
    net::CompetitionStart start;
    start.className = args.value(QStringLiteral("class"));
    bool numeric = false;
    start.rangeNumber = args.value(QStringLiteral("range")).toInt(&numeric);
    start.rangeTitle = net::competitionRangeTitle(start.rangeNumber);
    if (start.className.isEmpty()) {
        err(QStringLiteral("numora-admin: competition start needs --class NAME"));
        return kUsage;
    }
    if (!numeric || start.rangeTitle.isEmpty()) {
        err(QStringLiteral("numora-admin: --range takes the range list's entry, 1 to %1 "
                           "(1 is the self-made bank)")
                .arg(net::kCompetitionRangeCount));
        return kUsage;
    }
    const QString mode = args.value(QStringLiteral("mode"));
    if (mode != net::modeName(net::DrillMode::Timed) &&
        mode != net::modeName(net::DrillMode::Count)) {
        err(QStringLiteral("numora-admin: --mode is timed or count"));
        return kUsage;
    }
    start.mode = mode == net::modeName(net::DrillMode::Timed) ? net::DrillMode::Timed
                                                              : net::DrillMode::Count;
    start.amount = args.value(QStringLiteral("amount")).toInt(&numeric);
    if (!numeric || start.amount < 1 || start.amount > 100000) {
        err(
            QStringLiteral("numora-admin: --amount takes seconds (timed) or questions (count), "
                           "1 to 100000"));
        return kUsage;
    }
    if (start.rangeNumber == net::kSelfMadeRangeNumber) {
        if (!args.isSet(QStringLiteral("bank-dir"))) {
            err(
                QStringLiteral("numora-admin: range 1 needs --bank-dir, the folder of make.tm "
                               "and make.da"));
            return kUsage;
        }
        if (!readSelfMadeBank(args.value(QStringLiteral("bank-dir")), &start.bankQuestions,
                              &start.bankAnswers))
            return kFailed;
    }
    if (!open(db)) return kFailed;
    QUuid id;
    const net::CallStatus status = net::startCompetition(db, start, &id);
    if (!status.ok()) {
        err(QStringLiteral("numora-admin: ") + net::competitionErrorText(status));
        return kFailed;
    }
    // Printed to stdout without braces; competitionId reads this same form back from --id.
    out(id.toString(QUuid::WithoutBraces));
    return 0;
}

// A missing or unreadable --id gives a null QUuid and thus nullopt, which main turns into kUsage.
std::optional<QUuid> competitionId(const QCommandLineParser& args) {
    const QUuid id = QUuid::fromString(args.value(QStringLiteral("id")));
    if (id.isNull()) {
        err(QStringLiteral("numora-admin: --id takes the competition's id as start printed it"));
        return std::nullopt;
    }
    return id;
}

// Opens the connection and looks the competition up; none (and said why) when either fails.
std::optional<net::CompetitionInfo> findCompetition(QSqlDatabase& db, const QUuid& id) {
    // Three outcomes: connection or call failure, an unknown id, or the competition's info. The
    // first two are reported here, so callers only return kFailed.
    if (!open(db)) return std::nullopt;
    std::optional<net::CompetitionInfo> info;
    const net::CallStatus status = net::fetchCompetitionInfo(db, id, &info);
    if (!status.ok())
        err(QStringLiteral("numora-admin: ") + net::competitionErrorText(status));
    else if (!info)
        err(QStringLiteral("numora-admin: no competition %1")
                .arg(id.toString(QUuid::WithoutBraces)));
    // When the call succeeded but found nothing, info is already empty.
    return status.ok() ? info : std::nullopt;
}

// The lookup comes first so an unknown id gets "no competition" rather than a bare call error;
// wasRunning tells ending a running competition from one already over.
int endCompetition(QSqlDatabase& db, const QUuid& id) {
    if (!findCompetition(db, id)) return kFailed;
    bool wasRunning = false;
    const net::CallStatus status = net::endCompetition(db, id, &wasRunning);
    if (!status.ok()) {
        err(QStringLiteral("numora-admin: ") + net::competitionErrorText(status));
        return kFailed;
    }
    err(wasRunning ? QStringLiteral("competition ended") : QStringLiteral("it had ended already"));
    return 0;
}

// The info fetched first is used again after writing, to note a competition still running, whose
// ranking may still change.
int writeRanking(QSqlDatabase& db, const QUuid& id, const QString& path) {
    const std::optional<net::CompetitionInfo> info = findCompetition(db, id);
    if (!info) return kFailed;
    QList<net::RankingRow> rows;
    const net::CallStatus status = net::fetchRanking(db, id, &rows);
    if (!status.ok()) {
        err(QStringLiteral("numora-admin: ") + net::competitionErrorText(status));
        return kFailed;
    }
    try {
        writeFileAtomically(path, net::rankingCsv(rows));
    } catch (const AppError& e) {
        err(QStringLiteral("numora-admin: ") + e.message());
        return kFailed;
    }
    err(QStringLiteral("%1 pupils written to %2%3")
            .arg(rows.size())
            .arg(path)
            .arg(info->running ? QStringLiteral(" (the competition is still running)")
                               : QString()));
    return 0;
}

}  // namespace

// Parses the command line, checks the command and its argument count, and builds the connection
// before dispatching. Each command opens the connection itself, once its own local checks have
// passed.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("numora-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up and looks after Numora's database on a PostgreSQL server.\n\n"
        "Commands:\n"
        "  init                       make or update the schema and roles; print the\n"
        "                             [server] block for the pupils' numora.conf\n"
        "  add-teacher NAME           add a teacher (password from standard input)\n"
        "  import-roster FILE         add the pupils of a CSV file (班级,姓名)\n"
        "  export --class NAME FILE   write a class's table as CSV\n"
        "  competition start --class NAME --range N --mode timed|count --amount A\n"
        "                             start a class competition (range 1, the self-made\n"
        "                             bank, also --bank-dir); prints its id\n"
        "  competition end --id ID    end it now\n"
        "  competition ranking --id ID FILE\n"
        "                             write its ranking as CSV\n\n"
        "Connects as libpq does: PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE (default\n"
        "numora), ~/.pgpass, or --db."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("libpq connection string or URI."),
         QStringLiteral("conninfo")},
        {QStringLiteral("sql-dir"), QStringLiteral("Folder of the numbered SQL files (init)."),
         QStringLiteral("folder")},
        {QStringLiteral("pupil-password-file"),
         QStringLiteral("Set numora_pupil's password to this file's first line (init)."),
         QStringLiteral("file")},
        {QStringLiteral("server-name"),
         QStringLiteral("The server's name as the pupils' computers reach it (init)."),
         QStringLiteral("host")},
        {QStringLiteral("class"), QStringLiteral("The class (export, competition start)."),
         QStringLiteral("name")},
        {QStringLiteral("range"),
         QStringLiteral("The range list's entry, 1 to 12; 1 is the self-made bank."),
         QStringLiteral("N")},
        {QStringLiteral("mode"), QStringLiteral("timed or count."), QStringLiteral("mode")},
        {QStringLiteral("amount"), QStringLiteral("Seconds (timed) or questions (count)."),
         QStringLiteral("A")},
        {QStringLiteral("bank-dir"),
         QStringLiteral("The folder of the self-made bank's make.tm and make.da (range 1)."),
         QStringLiteral("folder")},
        {QStringLiteral("id"), QStringLiteral("The competition (end, ranking)."),
         QStringLiteral("id")},
    });
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("init, add-teacher, import-roster, export or competition"));
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    const auto usage = [&](const QString& text) {
        err(QStringLiteral("numora-admin: ") + text);
        err(QStringLiteral("Try numora-admin --help."));
        return kUsage;
    };
    // Counts include the command words: "competition ranking --id X out.csv" gives positional
    // [competition, ranking, out.csv], wanted 3; -1 marks an unknown command or competition
    // subcommand.
    const qsizetype wanted = command == QLatin1String("init")                  ? 1
                             : command == QLatin1String("add-teacher")         ? 2
                             : command == QLatin1String("import-roster")       ? 2
                             : command == QLatin1String("export")              ? 2
                             : command != QLatin1String("competition")         ? -1
                             : positional.value(1) == QLatin1String("start")   ? 2
                             : positional.value(1) == QLatin1String("end")     ? 2
                             : positional.value(1) == QLatin1String("ranking") ? 3
                                                                               : -1;
    if (wanted < 0 && command == QLatin1String("competition"))
        return usage(QStringLiteral("competition takes start, end or ranking"));
    if (wanted < 0)
        return usage(command.isEmpty() ? QStringLiteral("no command")
                                       : QStringLiteral("unknown command ") + command);
    // The message leaves out the command words: for competition ranking, 3 - 2 = 1 argument. A
    // non-negative wanted for competition means positional[1] exists.
    if (positional.size() != wanted)
        return usage(QStringLiteral("%1 takes %2 argument(s)")
                         .arg(command == QLatin1String("competition")
                                  ? command + QLatin1Char(' ') + positional[1]
                                  : command)
                         .arg(wanted - (command == QLatin1String("competition") ? 2 : 1)));
    if (command == QLatin1String("export") && parser.value(QStringLiteral("class")).isEmpty())
        return usage(QStringLiteral("export needs --class NAME"));

    QString error;
    // An invalid connection with no error text means QPSQL could not be loaded; with text, the
    // --db string was unreadable.
    QSqlDatabase db = admin::adminDatabase(parser.value(QStringLiteral("db")), &error);
    if (!db.isValid()) {
        err(QStringLiteral("numora-admin: ") +
            (error.isEmpty() ? QStringLiteral("the QPSQL driver of Qt SQL is not installed")
                             : error));
        return kFailed;
    }
    if (command == QLatin1String("init")) return init(db, parser);
    if (command == QLatin1String("add-teacher")) return addTeacher(db, positional[1]);
    if (command == QLatin1String("import-roster")) return importRoster(db, positional[1]);
    if (command == QLatin1String("export"))
        return exportTable(db, parser.value(QStringLiteral("class")), positional[1]);
    // Only competition start, end or ranking reach this point, with the argument count already
    // checked.
    if (positional[1] == QLatin1String("start")) return startCompetition(db, parser);
    const std::optional<QUuid> id = competitionId(parser);
    if (!id) return kUsage;
    if (positional[1] == QLatin1String("end")) return endCompetition(db, *id);
    return writeRanking(db, *id, positional[2]);
}
