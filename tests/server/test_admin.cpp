// numora-admin against the real server: init, rosters, teachers, export.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "net/server_calls.h"
#include "server_support.h"

using namespace numora;
using namespace numora::servertest;

namespace {

// Each applied file's row becomes "version name applied_at", joined with ';' in version order, so
// n applied files give n-1 separators. A file that is applied again changes its timestamp or adds
// a row, and either one changes this string.
QString schemaVersions(const QString& dbname) {
    return scalar(dbname, QStringLiteral("SELECT string_agg(version || ' ' || name || ' ' || "
                                         "applied_at, ';' ORDER BY version) "
                                         "FROM numora.schema_version"))
        .toString();
}

// Everything init makes, as text: the schema's objects with their definitions and owners,
// the grants, and the pupil role's password verifier.
QString schemaState(const QString& dbname) {
    // Three parts joined by '|': every relation in the numora schema with its kind, owner and ACL;
    // every function with an md5 of its definition and its ACL; and the pupil role's stored
    // password verifier. Recreating a function, changing a grant or resetting the pupil password
    // each changes the result.
    return scalar(dbname,
                  QStringLiteral(
                      "SELECT (SELECT string_agg(c.relname || ':' || c.relkind::text || ':' || "
                      "  pg_get_userbyid(c.relowner) || ':' || coalesce(c.relacl::text, ''), ',' "
                      "  ORDER BY c.relname) FROM pg_class c "
                      "  WHERE c.relnamespace = 'numora'::regnamespace) || '|' || "
                      "(SELECT string_agg(p.proname || ':' || md5(pg_get_functiondef(p.oid)) || "
                      "  ':' || coalesce(p.proacl::text, ''), ',' ORDER BY p.proname) "
                      "  FROM pg_proc p WHERE p.pronamespace = 'numora'::regnamespace) || '|' || "
                      "(SELECT rolpassword FROM pg_authid WHERE rolname = 'numora_pupil')"))
        .toString();
}

// An open failure is only an expectation failure, so the test goes on. The QFile closes when it
// goes out of scope, which flushes the bytes before runAdmin reads the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

}  // namespace

// The SQL files are copied into a temporary folder so that later files can be added to it without
// touching the shared NUMORA_SQL_DIR.
TEST(AdminInit, SecondRunChangesNothingAndLaterFilesApplyAlone) {
    createDatabase(QStringLiteral("t_init"));
    QTemporaryDir dir;
    const QString sql = dir.filePath(QStringLiteral("sql"));
    ASSERT_TRUE(QDir().mkpath(sql));
    for (const QString& name : QDir(qEnvironmentVariable("NUMORA_SQL_DIR"))
                                   .entryList({QStringLiteral("*.sql")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("NUMORA_SQL_DIR") + QLatin1Char('/') + name,
                                sql + QLatin1Char('/') + name));
    const QStringList init{QStringLiteral("init"), QStringLiteral("--sql-dir"), sql,
                           QStringLiteral("--server-name"), QStringLiteral("school-server")};

    // On the first run every file is applied. Stdout carries a settings block that uses the
    // --server-name value as host, with the pupil role and the database name.
    const AdminRun first = runAdmin(QStringLiteral("t_init"), init);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QLatin1String("applied 001_tables.sql")));
    EXPECT_TRUE(first.out.contains(QLatin1String("[server]\nhost=school-server\n")));
    EXPECT_TRUE(first.out.contains(QLatin1String("\nuser=numora_pupil\n")));
    EXPECT_TRUE(first.out.contains(QLatin1String("\ndbname=t_init\n")));
    // The roles may exist from other databases of this server; a password is printed when
    // init sets one, and it is the one the server now takes.
    const QStringList lines = first.out.split(QLatin1Char('\n'));
    const QString passwordLine =
        lines.filter(QRegularExpression(QStringLiteral("^password="))).value(0);
    // mid(9) strips the nine characters of "password=". The pupil connection is opened inside
    // braces so its handle is released before disconnect removes it.
    if (!passwordLine.isEmpty()) {
        const QString password = passwordLine.mid(9);
        EXPECT_GE(password.size(), 20);
        {
            QSqlDatabase db = connect(QStringLiteral("pupil"), QStringLiteral("t_init"),
                                      QStringLiteral("numora_pupil"), password);
            EXPECT_TRUE(db.isOpen());
        }
        disconnect(QStringLiteral("pupil"));
    }

    const QString versions = schemaVersions(QStringLiteral("t_init"));
    const QString state = schemaState(QStringLiteral("t_init"));
    // One schema_version row per copied file: with 5 files, versions holds 4 semicolons.
    EXPECT_EQ(versions.count(QLatin1Char(';')), QDir(sql).entryList({"*.sql"}).size() - 1);

    // The second run must be a no-op: nothing reported as applied, no new password, and both
    // snapshots unchanged.
    const AdminRun second = runAdmin(QStringLiteral("t_init"), init);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains(QLatin1String("applied")));
    EXPECT_FALSE(second.out.contains(QLatin1String("password=")));
    EXPECT_EQ(schemaVersions(QStringLiteral("t_init")), versions);
    EXPECT_EQ(schemaState(QStringLiteral("t_init")), state);

    // A later file is applied alone; one that fails leaves nothing of itself behind.
    writeFile(dir, QStringLiteral("sql/900_later.sql"),
              "SET LOCAL ROLE numora_owner;\nCREATE TABLE numora.later (x integer);\n");
    // These files switch role with SET LOCAL, which only lasts until the current transaction ends.
    // The CREATE TABLE comes before the failing call, so the later to_regclass check shows the
    // table's creation was rolled back too.
    writeFile(dir, QStringLiteral("sql/901_broken.sql"),
              "SET LOCAL ROLE numora_owner;\nCREATE TABLE numora.broken (x integer);\n"
              "SELECT no_such_function();\n");
    // The run exits non-zero yet still reports 900_later as applied. Exactly one "applied" means
    // the earlier files were not rerun and 901 was not counted.
    const AdminRun third = runAdmin(QStringLiteral("t_init"), init);
    EXPECT_NE(third.exitCode, 0);
    EXPECT_TRUE(third.err.contains(QLatin1String("applied 900_later.sql")));
    EXPECT_TRUE(third.err.contains(QLatin1String("901_broken.sql: ")));
    EXPECT_EQ(third.err.count(QLatin1String("applied")), 1) << third.err.toStdString();
    EXPECT_TRUE(schemaVersions(QStringLiteral("t_init")).startsWith(versions + QLatin1Char(';')));
    // The folder now holds n+2 files, so entryList().size()-1 is n+1: the original n plus
    // 900_later, with no row for 901_broken.
    EXPECT_EQ(scalar(QStringLiteral("t_init"),
                     QStringLiteral("SELECT count(*) FROM numora.schema_version"))
                  .toInt(),
              QDir(sql).entryList({"*.sql"}).size() - 1);
    EXPECT_TRUE(scalar(QStringLiteral("t_init"),
                       QStringLiteral("SELECT to_regclass('numora.broken') IS NULL"))
                    .toBool());
}

TEST(AdminRoster, BadRowsAreReportedByLineAndNothingIsImported) {
    createNumoraDatabase(QStringLiteral("t_roster"));
    const QString count = QStringLiteral("SELECT count(*) FROM numora.pupils");
    const int before = scalar(QStringLiteral("t_roster"), count).toInt();
    QTemporaryDir dir;
    const QString bad =
        writeFile(dir, QStringLiteral("bad.csv"),
                  QString::fromUtf8("班级,姓名\r\n"
                                    "四年级一班,小兰\r\n"  // 2: fine
                                    "四年级一班,  \r\n"    // 3: blank
                                    "四年级一班,一二三四五六七八九十一二三四五六七\r\n"
                                    "四年级一班,.hidden\r\n"  // 5
                                    "四年级一班,a\\b\r\n"     // 6
                                    "四年级一班,小兰\r\n"     // 7: twice
                                    "四年级一班,小东,男\r\n"  // 8
                                    "\r\n"                    // 9: blank row
                                    "四年级一班,小北\r\n")    // 10: fine
                      .toUtf8());
    const AdminRun run =
        runAdmin(QStringLiteral("t_roster"), {QStringLiteral("import-roster"), bad});
    EXPECT_NE(run.exitCode, 0);
    for (int line : {3, 4, 5, 6, 7, 8})
        EXPECT_TRUE(run.err.contains(QStringLiteral("%1:%2: ").arg(bad).arg(line)))
            << line << run.err.toStdString();
    for (int line : {1, 2, 9, 10})
        EXPECT_FALSE(run.err.contains(QStringLiteral("%1:%2: ").arg(bad).arg(line))) << line;
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("已有同名的练习者")));
    EXPECT_TRUE(run.err.contains(QLatin1String("nothing imported")));
    EXPECT_EQ(scalar(QStringLiteral("t_roster"), count).toInt(), before);

    const QString header =
        writeFile(dir, QStringLiteral("header.csv"),
                  QString::fromUtf8("班级,姓名,学号\n四年级一班,小兰,1\n").toUtf8());
    const AdminRun headerRun =
        runAdmin(QStringLiteral("t_roster"), {QStringLiteral("import-roster"), header});
    EXPECT_NE(headerRun.exitCode, 0);
    EXPECT_TRUE(headerRun.err.contains(header + QStringLiteral(":1: ")));
    EXPECT_EQ(scalar(QStringLiteral("t_roster"), count).toInt(), before);

    // With a byte-order mark, quotes, and a pupil already there: the new ones are added.
    const QString good = writeFile(
        dir, QStringLiteral("good.csv"),
        QByteArray("\xEF\xBB\xBF") +
            QString::fromUtf8("班级,姓名\r\n三年级二班,小明\r\n\"四年级一班\",\" 小兰 \"\r\n")
                .toUtf8());
    // Despite the byte-order mark and quoted fields, the import succeeds. 小明 is already on the
    // roster, so the count rises by exactly one. The stored name is 小兰 without the spaces that
    // were inside the quotes, and it was not kept from the failed import above.
    const AdminRun goodRun =
        runAdmin(QStringLiteral("t_roster"), {QStringLiteral("import-roster"), good});
    EXPECT_EQ(goodRun.exitCode, 0) << goodRun.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("t_roster"), count).toInt(), before + 1);
    EXPECT_EQ(scalar(QStringLiteral("t_roster"),
                     QStringLiteral("SELECT string_agg(pupil, ',') FROM numora.roster "
                                    "WHERE class = ?"),
                     {QString::fromUtf8("四年级一班")})
                  .toString(),
              QString::fromUtf8("小兰"));
}

// The password has a space and non-ASCII characters and is passed on stdin, ending with a newline.
// Neither stdout nor stderr may echo it.
TEST(AdminTeacher, PasswordFromStandardInputLogsInAndIsNeverPrinted) {
    createNumoraDatabase(QStringLiteral("t_teacher"));
    const QString password = QString::fromUtf8("老师 Secret-42");
    const AdminRun run = runAdmin(QStringLiteral("t_teacher"),
                                  {QStringLiteral("add-teacher"), QString::fromUtf8("李老师")},
                                  password.toUtf8() + '\n');
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(password));
    EXPECT_FALSE(run.err.contains(password));
    {
        // The teacher role can read class_table but neither call submit_drill nor read
        // numora.drills directly. The braces release the handle before disconnect.
        QSqlDatabase db = connect(QStringLiteral("teacher"), QStringLiteral("t_teacher"),
                                  QString::fromUtf8("李老师"), password);
        ASSERT_TRUE(db.isOpen());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM numora.class_table")));
        // A teacher reads; submitting is the pupils' computers' part.
        EXPECT_FALSE(
            q.exec(QStringLiteral("SELECT numora.submit_drill(NULL, NULL, NULL, NULL, "
                                  "NULL, NULL, NULL, NULL, NULL, NULL, NULL)")));
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT count(*) FROM numora.drills")));
    }
    disconnect(QStringLiteral("teacher"));

    // An existing role that is no teacher is left alone.
    const AdminRun other =
        runAdmin(QStringLiteral("t_teacher"),
                 {QStringLiteral("add-teacher"), QStringLiteral("numora_test")}, "x\n");
    // The existing numora_test role is not a teacher, so add-teacher exits non-zero instead of
    // changing it.
    EXPECT_NE(other.exitCode, 0);
}

// Drill a has 3 answered, 2 right, in 90 s: 2/3 gives 66.7 and 3/90*60 gives 2.0. Drill b has 0
// answered in 0 s, so its rate and per-minute cells are empty. Drill c has 1 in 8 s, which gives
// 7.5. The other class's drill must not appear.
TEST(AdminExport, ClassTableInTheViewersFormat) {
    createNumoraDatabase(QStringLiteral("t_export"));
    {
        QSqlDatabase db = connect(QStringLiteral("pupil"), QStringLiteral("t_export"),
                                  QStringLiteral("numora_pupil"), pupilPassword());
        net::DrillSubmission a =
            makeDrill(QString::fromUtf8("三年级二班"), QString::fromUtf8("小明"), 3, 2);
        // Both of 小明's drills start on 2026-03-04, so the record names number them 第1次 and 第2次
        // within that day, ordered by start time.
        a.startedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
        a.seconds = 90;
        net::DrillSubmission b =
            makeDrill(QString::fromUtf8("三年级二班"), QString::fromUtf8("小明"), 0, 0);
        b.startedAt = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        b.mode = net::DrillMode::Timed;
        b.amount = 60;
        b.seconds = 0;
        // The pupil "=1+1" is written as '=1+1 so a spreadsheet keeps it as text, and it sorts
        // before 小明 in the export.
        net::DrillSubmission c =
            makeDrill(QString::fromUtf8("三年级二班"), QStringLiteral("=1+1"), 1, 1);
        c.startedAt = QDateTime(QDate(2026, 3, 5), QTime(8, 0));
        c.seconds = 8;
        net::DrillSubmission other =
            makeDrill(QString::fromUtf8("三年级一班"), QString::fromUtf8("小刚"));
        for (const auto& d : {a, b, c, other})
            ASSERT_EQ(net::submitDrill(db, d).outcome, net::SubmitOutcome::Stored);
    }
    disconnect(QStringLiteral("pupil"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    const AdminRun run =
        runAdmin(QStringLiteral("t_export"), {QStringLiteral("export"), QStringLiteral("--class"),
                                              QString::fromUtf8("三年级二班"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        f.readAll(),
        QByteArray("\xEF\xBB\xBF") +
            QString::fromUtf8(
                "文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,每分钟题数\r\n"
                "'=1+1,2026-3-5-第1次,2026-03-05,定量,10,1,1,100.0,8,7.5\r\n"
                "小明,2026-3-4-第1次,2026-03-04,定量,10,3,2,66.7,90,2.0\r\n"
                "小明,2026-3-4-第2次,2026-03-04,定时,60,0,0,,0,\r\n")
                .toUtf8());

    // A class with no rows is an error and gives a non-zero exit.
    const AdminRun unknown =
        runAdmin(QStringLiteral("t_export"), {QStringLiteral("export"), QStringLiteral("--class"),
                                              QStringLiteral("no such class"), path});
    EXPECT_NE(unknown.exitCode, 0);
}

TEST(AdminConnection, WrongPasswordIsRefusedWithoutShowingIt) {
    const QString wrong = QStringLiteral("Wr0ng-Passw0rd-xyz");
    // --db replaces the whole connection string, so only the wrong password stands between the
    // tool and the server.
    const AdminRun run =
        runAdmin(QStringLiteral("postgres"),
                 {QStringLiteral("--db"),
                  QStringLiteral("host=%1 port=%2 user=numora_test password=%3")
                      .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), wrong),
                  QStringLiteral("init"), QStringLiteral("--sql-dir"),
                  qEnvironmentVariable("NUMORA_SQL_DIR")});
    EXPECT_NE(run.exitCode, 0);
    // The server's authentication error reaches stderr, but the password itself appears on neither
    // stream.
    EXPECT_TRUE(run.err.contains(QLatin1String("password authentication failed")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(wrong));
    EXPECT_FALSE(run.out.contains(wrong));
}
