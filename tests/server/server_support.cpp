/*
 * Helpers for tests against a live PostgreSQL server. They open named QPSQL connections, run
 * single statements in short-lived connections of their own, run numora-admin as a child process
 * aimed at one database, build a database set up by init plus a roster import, make pupil settings
 * and count drills, and stop or start the server through a script. scalar and exec each reuse one
 * fixed connection name, so neither may be called while a connection of that name is already open.
 */
#include "server_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace numora::servertest {

// With the characters numora.conf must quote, so the printed block is read back whole.
QString pupilPassword() {
    return QStringLiteral("pupil;Pw,7 \"x\"\\9#=");
}

QSqlDatabase connect(const QString& connectionName, const QString& dbname, const QString& user,
                     const QString& password) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // Host, port, user and password from libpq's environment unless given.
    db.setDatabaseName(dbname);
    if (!user.isEmpty()) db.setUserName(user);
    if (!password.isEmpty()) db.setPassword(password);
    // The 10-second connect timeout makes an unreachable server fail quickly; a failed open is
    // recorded as a non-fatal test failure, and the unopened handle is still returned.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) ADD_FAILURE() << db.lastError().text().toStdString();
    return db;
}

void disconnect(const QString& connectionName) {
    // Passing false looks the connection up without opening it, so closing works whether or not
    // the open succeeded.
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

QVariant scalar(const QString& dbname, const QString& sql, const QVariantList& values) {
    QVariant result;
    {
        QSqlDatabase db = connect(QStringLiteral("scalar"), dbname);
        QSqlQuery q(db);
        bool ran = false;
        // Without values the statement runs directly; with values it is prepared and bound by
        // position.
        if (values.isEmpty()) {
            ran = q.exec(sql);
        } else {
            q.prepare(sql);
            for (const QVariant& v : values) q.addBindValue(v);
            ran = q.exec();
        }
        // Only column 0 of the first row is taken; a statement that returns no row is also
        // reported as a failure.
        if (ran && q.next())
            result = q.value(0);
        else
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    disconnect(QStringLiteral("scalar"));
    return result;
}

bool exec(const QString& dbname, const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase db = connect(QStringLiteral("exec"), dbname);
        QSqlQuery q(db);
        ok = q.exec(sql);
        if (!ok) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    disconnect(QStringLiteral("exec"));
    return ok;
}

void createDatabase(const QString& dbname) {
    // This runs in the postgres database because the new one does not exist yet; the name is
    // quoted as an identifier.
    exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(dbname));
}

AdminRun runAdmin(const QString& dbname, const QStringList& args, const QByteArray& input) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGDATABASE"), dbname);
    p.setProcessEnvironment(env);
    // The program path comes from NUMORA_ADMIN; closing the write channel after the input gives
    // the program end of input.
    p.start(qEnvironmentVariable("NUMORA_ADMIN"), args);
    p.write(input);
    p.closeWriteChannel();
    AdminRun run;
    // After 60 seconds the process is killed and the run comes back with exitCode still -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "numora-admin did not finish";
        return run;
    }
    // A crash also yields -1, the same as a timeout.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

void createNumoraDatabase(const QString& dbname) {
    createDatabase(dbname);
    QTemporaryFile passwordFile;
    ASSERT_TRUE(passwordFile.open());
    passwordFile.write(pupilPassword().toUtf8() + '\n');
    passwordFile.close();
    const AdminRun init =
        runAdmin(dbname, {QStringLiteral("init"), QStringLiteral("--sql-dir"),
                          qEnvironmentVariable("NUMORA_SQL_DIR"),
                          QStringLiteral("--pupil-password-file"), passwordFile.fileName()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    // The printed block, as the pupils' numora.conf, gives the password back.
    QTemporaryFile conf;
    ASSERT_TRUE(conf.open());
    // init prints an empty class= line; filling it in lets loadServerSettings return a class name,
    // and the checks below show the quoted password reads back unchanged.
    conf.write(QString(init.out)
                   .replace(QStringLiteral("\nclass=\n"), QString::fromUtf8("\nclass=三年级二班\n"))
                   .toUtf8());
    conf.close();
    const net::LoadedSettings loaded = net::loadServerSettings(conf.fileName());
    ASSERT_TRUE(loaded.server) << loaded.error.toStdString();
    EXPECT_EQ(loaded.server->password, pupilPassword());
    EXPECT_EQ(loaded.server->dbname, dbname);
    EXPECT_EQ(loaded.server->className, QString::fromUtf8("三年级二班"));
    QTemporaryFile roster;
    ASSERT_TRUE(roster.open());
    // The roster has a header row and a formula-like pupil name, =1+1.
    roster.write(QString::fromUtf8("班级,姓名\n三年级二班,小明\n三年级二班,小红\n三年级二班,=1+1\n"
                                   "三年级一班,小刚\n")
                     .toUtf8());
    roster.close();
    const AdminRun import = runAdmin(dbname, {QStringLiteral("import-roster"), roster.fileName()});
    ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
}

net::ServerSettings pupilSettings(const QString& dbname, const QString& className) {
    net::ServerSettings s;
    s.host = qEnvironmentVariable("PGHOST");
    // If PGPORT is unset, toInt gives 0.
    s.port = qEnvironmentVariable("PGPORT").toInt();
    s.dbname = dbname;
    s.user = QStringLiteral("numora_pupil");
    s.password = pupilPassword();
    s.sslmode = QStringLiteral("disable");
    s.className = className;
    return s;
}

net::DrillSubmission makeDrill(const QString& className, const QString& pupil, int answered,
                               int correct) {
    net::DrillSubmission d;
    d.id = QUuid::createUuid();
    d.className = className;
    d.pupil = pupil;
    d.startedAt = QDateTime::currentDateTime();
    d.rangeTitle = QString::fromUtf8("1、20以内加法");
    d.mode = net::DrillMode::Count;
    d.amount = 10;
    d.answered = answered;
    d.correct = correct;
    d.seconds = 2 * answered + 1;
    // With answered 3 and correct 2, the answers are 0+4= answered 4 (right), 1+4= answered 5
    // (right) and 2+4= answered 0 (wrong), with times 1.25, 3.25 and 5.25; seconds becomes 7.
    for (int i = 0; i < answered; ++i)
        d.answers.append({QStringLiteral("%1+4=").arg(i),
                          i < correct ? QString::number(i + 4) : QStringLiteral("0"), i < correct,
                          2.0 * i + 1.25});
    return d;
}

// The script from NUMORA_TEST_PG_SCRIPT runs under bash; the call succeeds only if it finishes
// within 60 s, exits normally and returns 0.
static bool runScript(const char* what) {
    QProcess p;
    p.start(QStringLiteral("bash"),
            {qEnvironmentVariable("NUMORA_TEST_PG_SCRIPT"), QLatin1String(what)});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool stopServer() {
    return runScript("stop");
}
bool startServer() {
    return runScript("start");
}

}  // namespace numora::servertest
