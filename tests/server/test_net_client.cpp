// The network thread against the real server: submitting, the outbox, refusals, rights and
// the teachers' notices.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "net/net_client.h"
#include "net/outbox.h"
#include "net/server_calls.h"
#include "server_support.h"

using namespace numora;
using namespace numora::servertest;

namespace {

// Drives net::NetClient against a live numora database. A pupil's client submits drills that first
// go to an outbox folder and leave it once the server has stored them; a teacher's client listens
// for new drills and reads a class's table. Each test gets a new fixture with its own temporary
// folder, so the outbox and roster cache start empty. The database, by contrast, is created once
// for the suite, and its drills pile up across tests. Results are awaited through QSignalSpy and
// checked straight in the database. A refused drill moves to the outbox's rejected folder, while a
// drill that could not be sent stays pending.
const QString kDb = QStringLiteral("t_net");
const QString kClass = QString::fromUtf8("三年级二班");

class NetClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { createNumoraDatabase(kDb); }

    // Rows of numora.drills with this id: 1 once stored, and still 1 after the drill is sent
    // again.
    int storedCount(const QUuid& id) {
        return scalar(kDb, QStringLiteral("SELECT count(*) FROM numora.drills WHERE id = ?"),
                      {id.toString(QUuid::WithoutBraces)})
            .toInt();
    }
    int answerCount(const QUuid& id) {
        return scalar(kDb, QStringLiteral("SELECT count(*) FROM numora.answers WHERE drill_id = ?"),
                      {id.toString(QUuid::WithoutBraces)})
            .toInt();
    }
    // The outbox lives under job/ in the test's own temporary folder.
    QString outboxFolder() const { return m_dir.filePath(QStringLiteral("job/.outbox")); }

    QTemporaryDir m_dir;
};

// Waits for the signal unless it came already.
bool waitFor(QSignalSpy& spy, int count = 1, int milliseconds = 15000) {
    // QSignalSpy keeps the signals it has caught, so a count already reached returns at once.
    // Otherwise each wait may take up to milliseconds, and a timeout returns false.
    while (spy.size() < count)
        if (!spy.wait(milliseconds)) return false;
    return true;
}

}  // namespace

TEST_F(NetClientTest, DrillIsStoredOnceWithAllItsAnswersAndLeavesTheOutbox) {
    // job/ is made before the client starts, and the roster cache is read back from
    // job/.roster.json below.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("job"))));
    net::NetClient client(pupilSettings(kDb, kClass), outboxFolder(),
                          m_dir.filePath(QStringLiteral("job/.roster.json")));
    QSignalSpy roster(&client, &net::NetClient::rosterChanged);
    QSignalSpy stored(&client, &net::NetClient::drillStored);
    QSignalSpy waiting(&client, &net::NetClient::outboxCountChanged);
    // The client first loads the class's roster and announces it with rosterChanged, carrying the
    // names and a flag that is true here.
    client.start();
    ASSERT_TRUE(waitFor(roster));
    EXPECT_EQ(roster.last().at(0).toStringList(),
              (QStringList{QStringLiteral("=1+1"), QString::fromUtf8("小明"),
                           QString::fromUtf8("小红")}));
    EXPECT_TRUE(roster.last().at(1).toBool());
    // The cache serves the dialog while the server is away; another class has none there.
    EXPECT_EQ(net::readRosterCache(m_dir.filePath(QStringLiteral("job/.roster.json")), kClass),
              roster.last().at(0).toStringList());
    // A class with no entry in the cache reads as an empty list.
    EXPECT_TRUE(net::readRosterCache(m_dir.filePath(QStringLiteral("job/.roster.json")),
                                     QString::fromUtf8("三年级一班"))
                    .isEmpty());

    const net::DrillSubmission drill = makeDrill(kClass, QString::fromUtf8("小明"), 5, 3);
    // submitDrill returns at once; drillStored carries the drill's id once the server has it.
    client.submitDrill(drill);
    ASSERT_TRUE(waitFor(stored));
    EXPECT_EQ(stored.last().at(0).value<QUuid>(), drill.id);
    EXPECT_EQ(storedCount(drill.id), 1);
    EXPECT_EQ(answerCount(drill.id), 5);
    EXPECT_EQ(net::Outbox(outboxFolder()).pendingCount(), 0);
    EXPECT_EQ(waiting.last().at(0).toInt(), 0);
    // Each answer as question=typed:is_right:seconds in seq order. makeDrill(…, 5, 3) made the
    // first 3 right and typed 0 for the wrong ones, at 1.25 s and every 2 s after.
    EXPECT_EQ(scalar(kDb,
                     QStringLiteral("SELECT string_agg(question || '=' || typed || ':' || is_right "
                                    "|| ':' || seconds, ' ' ORDER BY seq) FROM numora.answers "
                                    "WHERE drill_id = ?"),
                     {drill.id.toString(QUuid::WithoutBraces)})
                  .toString(),
              QStringLiteral("0+4==4:true:1.250 1+4==5:true:3.250 2+4==6:true:5.250 "
                             "3+4==0:false:7.250 4+4==0:false:9.250"));

    // A retry after a lost reply: the same drill again, stored once.
    client.submitDrill(drill);
    // drillStored fires a second time for the resend, yet the row counts stay 1 and 5.
    ASSERT_TRUE(waitFor(stored, 2));
    EXPECT_EQ(storedCount(drill.id), 1);
    EXPECT_EQ(answerCount(drill.id), 5);
    EXPECT_EQ(net::Outbox(outboxFolder()).pendingCount(), 0);
}

TEST_F(NetClientTest, DrillWaitsInTheOutboxWhileTheServerIsDownAndIsStoredOnceAfter) {
    net::NetClient client(pupilSettings(kDb, kClass), outboxFolder(), QString());
    QSignalSpy stored(&client, &net::NetClient::drillStored);
    QSignalSpy connection(&client, &net::NetClient::connectionChanged);
    QSignalSpy waiting(&client, &net::NetClient::outboxCountChanged);
    // Retries every 300 ms, so that the several failed attempts below fall within the waits.
    client.setRetryInterval(300);
    client.start();
    const net::DrillSubmission first = makeDrill(kClass, QString::fromUtf8("小红"));
    // A first drill opens the connection while the server is up.
    client.submitDrill(first);
    ASSERT_TRUE(waitFor(stored));

    // The connection was open when the server went away: the next submission finds it dead.
    ASSERT_TRUE(stopServer());
    connection.clear();
    const net::DrillSubmission drill = makeDrill(kClass, QString::fromUtf8("小红"));
    client.submitDrill(drill);
    // The drill is on disk in the outbox as soon as submitDrill returns, before any attempt to
    // send it.
    EXPECT_TRUE(QFile::exists(net::Outbox(outboxFolder()).pathOf(drill.id)));
    ASSERT_TRUE(waitFor(connection));
    EXPECT_FALSE(connection.last().at(0).toBool());
    // Several attempts fail while the server is down; the drill stays.
    ASSERT_TRUE(waitFor(connection, 3));
    EXPECT_EQ(stored.size(), 1);
    EXPECT_EQ(net::Outbox(outboxFolder()).pendingCount(), 1);
    EXPECT_EQ(waiting.last().at(0).toInt(), 1);

    ASSERT_TRUE(startServer());
    // Once the server is back, a retry stores the waiting drill; makeDrill's defaults give 3
    // answers.
    ASSERT_TRUE(waitFor(stored, 2));
    EXPECT_EQ(stored.last().at(0).value<QUuid>(), drill.id);
    EXPECT_EQ(storedCount(drill.id), 1);
    EXPECT_EQ(answerCount(drill.id), 3);
    EXPECT_EQ(net::Outbox(outboxFolder()).pendingCount(), 0);
    EXPECT_EQ(waiting.last().at(0).toInt(), 0);
    EXPECT_TRUE(connection.last().at(0).toBool());
}

// A failed login is not a refusal of the drill: the drill stays pending and nothing moves to
// rejected.
TEST_F(NetClientTest, WrongPasswordKeepsTheDrillAndNeverShowsThePassword) {
    net::ServerSettings settings = pupilSettings(kDb, kClass);
    settings.password = QStringLiteral("not-the-Password-31");
    net::NetClient client(settings, outboxFolder(), QString());
    QSignalSpy connection(&client, &net::NetClient::connectionChanged);
    client.start();
    const net::DrillSubmission drill = makeDrill(kClass, QString::fromUtf8("小明"));
    client.submitDrill(drill);
    ASSERT_TRUE(waitFor(connection));
    // connectionChanged carries the state and an error text. The text holds the server's own
    // message but must not contain the password.
    const QString error = connection.last().at(1).toString();
    EXPECT_FALSE(connection.last().at(0).toBool());
    EXPECT_TRUE(error.contains(QLatin1String("password authentication failed")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(settings.password));
    EXPECT_EQ(net::Outbox(outboxFolder()).pendingCount(), 1);
    EXPECT_EQ(net::Outbox(outboxFolder()).rejectedCount(), 0);
    EXPECT_EQ(storedCount(drill.id), 0);
}

TEST_F(NetClientTest, ForgedSubmissionsAreRefusedAndMovedToRejected) {
    struct Case {
        const char* what;
        net::DrillSubmission drill;
        const char* sqlState;
    };
    // Each forged drill starts from a consistent makeDrill of 4 answers, 2 of them right, and
    // breaks one figure: 5 answered, 3 right, a drill time of 3 s shorter than its later answers,
    // or an amount of 3 below its 4 answers.
    net::DrillSubmission fewerAnswers = makeDrill(kClass, QString::fromUtf8("小明"), 4, 2);
    fewerAnswers.answered = 5;
    net::DrillSubmission moreRight = makeDrill(kClass, QString::fromUtf8("小明"), 4, 2);
    moreRight.correct = 3;
    net::DrillSubmission lateAnswer = makeDrill(kClass, QString::fromUtf8("小明"), 4, 2);
    lateAnswer.seconds = 3;
    net::DrillSubmission overCount = makeDrill(kClass, QString::fromUtf8("小明"), 4, 2);
    overCount.amount = 3;
    // The three roster cases all get NM001, and every broken figure gets NM002.
    const QList<Case> cases{
        {"a pupil of another class", makeDrill(kClass, QString::fromUtf8("小刚")), "NM001"},
        {"a pupil on no roster", makeDrill(kClass, QString::fromUtf8("小黑")), "NM001"},
        {"a class on no roster", makeDrill(QStringLiteral("x"), QString::fromUtf8("小明")),
         "NM001"},
        {"more answered than answers", fewerAnswers, "NM002"},
        {"more right than right answers", moreRight, "NM002"},
        {"an answer after the drill's time", lateAnswer, "NM002"},
        {"more questions than the amount", overCount, "NM002"},
    };
    // The refusal's SQLSTATE, straight from the server.
    {
        // The block lets db go out of scope before the named connection is removed below.
        QSqlDatabase db =
            connect(QStringLiteral("forged"), kDb, QStringLiteral("numora_pupil"), pupilPassword());
        for (const Case& c : cases) {
            QSqlQuery q(db);
            // The eleven arguments of numora.submit_drill, in the order bound below. The start
            // time goes as ISO text in UTC with milliseconds, and the answers go as JSON.
            q.prepare(
                QStringLiteral("SELECT numora.submit_drill(?::uuid, ?, ?, "
                               "?::timestamptz, ?, ?, ?, ?, ?, ?, ?::jsonb)"));
            const net::DrillSubmission& d = c.drill;
            for (const QVariant& v :
                 QVariantList{d.id.toString(QUuid::WithoutBraces), d.className, d.pupil,
                              d.startedAt.toUTC().toString(Qt::ISODateWithMs), d.rangeTitle,
                              net::modeName(d.mode), d.amount, d.answered, d.correct, d.seconds,
                              QString::fromUtf8(net::answersJson(d))})
                q.addBindValue(v);
            EXPECT_FALSE(q.exec()) << c.what;
            EXPECT_EQ(q.lastError().nativeErrorCode(), QLatin1String(c.sqlState)) << c.what;
        }
    }
    disconnect(QStringLiteral("forged"));

    net::NetClient client(pupilSettings(kDb, kClass), outboxFolder(), QString());
    QSignalSpy rejected(&client, &net::NetClient::drillRejected);
    QSignalSpy rejectedCount(&client, &net::NetClient::rejectedCountChanged);
    client.start();
    // All seven cases go to one client, and each refusal ends in a drillRejected signal.
    for (const Case& c : cases) client.submitDrill(c.drill);
    ASSERT_TRUE(waitFor(rejected, cases.size()));
    const net::Outbox outbox(outboxFolder());
    EXPECT_EQ(outbox.pendingCount(), 0);
    EXPECT_EQ(outbox.rejectedCount(), cases.size());
    EXPECT_EQ(rejectedCount.last().at(0).toInt(), cases.size());
    for (const Case& c : cases) {
        EXPECT_EQ(storedCount(c.drill.id), 0) << c.what;
        // Each rejected drill leaves two files named by its id in the rejected folder, a .json and
        // a .txt.
        const QString base =
            outbox.rejectedFolder() + QLatin1Char('/') + c.drill.id.toString(QUuid::WithoutBraces);
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".json"))) << c.what;
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".txt"))) << c.what;
    }
    // A refused drill is not sent again.
    QSignalSpy stored(&client, &net::NetClient::drillStored);
    // A good drill goes through after them while drillRejected stays at the seven cases.
    client.submitDrill(makeDrill(kClass, QString::fromUtf8("小明")));
    ASSERT_TRUE(waitFor(stored));
    EXPECT_EQ(rejected.size(), cases.size());
}

TEST_F(NetClientTest, DamagedOutboxFileMovesToRejected) {
    ASSERT_TRUE(QDir().mkpath(outboxFolder()));
    const QUuid id = QUuid::createUuid();
    QFile f(net::Outbox(outboxFolder()).pathOf(id));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Truncated JSON with the id inside cut off, so the id the client reports must come from the
    // file's name.
    f.write("{\"id\": \"cut off");
    f.close();
    net::NetClient client(pupilSettings(kDb, kClass), outboxFolder(), QString());
    QSignalSpy rejected(&client, &net::NetClient::drillRejected);
    // Starting the client is enough: it picks up the outbox already on disk.
    client.start();
    ASSERT_TRUE(waitFor(rejected));
    EXPECT_EQ(rejected.last().at(0).value<QUuid>(), id);
    EXPECT_EQ(net::Outbox(outboxFolder()).pendingCount(), 0);
    EXPECT_EQ(net::Outbox(outboxFolder()).rejectedCount(), 1);
}

// The pupils' role may read none of these tables and views, nor add pupils; each try fails with
// 42501.
TEST_F(NetClientTest, PupilRoleReadsNoTable) {
    QSqlDatabase db = connect(QStringLiteral("pupil-rights"), kDb, QStringLiteral("numora_pupil"),
                              pupilPassword());
    for (const char* relation :
         {"numora.drills", "numora.answers", "numora.pupils", "numora.classes",
          "numora.class_table", "numora.roster", "numora.schema_version"}) {
        QSqlQuery q(db);
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(relation))))
            << relation;
        EXPECT_EQ(q.lastError().nativeErrorCode(), QLatin1String("42501")) << relation;
    }
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec(QStringLiteral("SELECT numora.add_pupil('x', 'y')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QLatin1String("42501"));
    // The handle is dropped before the named connection is removed.
    db = QSqlDatabase();
    disconnect(QStringLiteral("pupil-rights"));
}

TEST_F(NetClientTest, TeacherHearsOfANewDrillWithinASecond) {
    // numora-admin gets the password through runAdmin's third argument. The trailing newline is
    // not part of the password the client logs in with below.
    const AdminRun add =
        runAdmin(kDb, {QStringLiteral("add-teacher"), QStringLiteral("teacher_a")}, "teacher-pw\n");
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    // Settings come from pupilSettings with no class, and then the user and password are replaced
    // with the teacher's.
    net::ServerSettings teacherSettings = pupilSettings(kDb, QString());
    teacherSettings.user = QStringLiteral("teacher_a");
    teacherSettings.password = QStringLiteral("teacher-pw");
    net::NetClient teacher(teacherSettings, QString(), QString());
    QSignalSpy teacherConnection(&teacher, &net::NetClient::connectionChanged);
    QSignalSpy arrived(&teacher, &net::NetClient::drillArrived);
    teacher.setRetryInterval(300);
    teacher.start();
    // listenForDrills subscribes the teacher's client to new drills; drillArrived carries the
    // class name.
    teacher.listenForDrills();
    ASSERT_TRUE(waitFor(teacherConnection));
    ASSERT_TRUE(teacherConnection.last().at(0).toBool());

    net::NetClient pupil(pupilSettings(kDb, kClass), outboxFolder(), QString());
    QSignalSpy stored(&pupil, &net::NetClient::drillStored);
    pupil.setRetryInterval(300);
    pupil.start();
    pupil.submitDrill(makeDrill(kClass, QString::fromUtf8("小红")));
    ASSERT_TRUE(waitFor(stored));
    // The notice is sent at the commit, before the pupil's program hears back.
    ASSERT_TRUE(arrived.size() > 0 || arrived.wait(1000));
    EXPECT_EQ(arrived.first().at(0).toString(), kClass);

    // What the console then does: the class's table, with the new drill.
    QSignalSpy table(&teacher, &net::NetClient::classTableReady);
    teacher.requestClassTable(kClass);
    ASSERT_TRUE(waitFor(table));
    const auto rows = table.last().at(1).value<QList<net::ClassTableRow>>();
    // The table holds every drill of the class, including those from earlier tests in the suite,
    // so the expected count is read from the database.
    const int expected = scalar(kDb,
                                QStringLiteral("SELECT count(*) FROM numora.drills d "
                                               "JOIN numora.classes c ON c.id = d.class_id "
                                               "WHERE c.name = ?"),
                                {kClass})
                             .toInt();
    EXPECT_EQ(rows.size(), expected);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const net::ClassTableRow& r) {
        return r.className == kClass && r.pupil == QString::fromUtf8("小红") && r.answered == 3 &&
               r.correct == 2 && r.startedAt.isValid();
    }));

    // The pupils' login reads no table.
    QSignalSpy refused(&pupil, &net::NetClient::classTableFailed);
    // The same request from the pupils' client fails, with the server's permission-denied text in
    // classTableFailed.
    pupil.requestClassTable(kClass);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_TRUE(refused.last().at(1).toString().contains(QLatin1String("permission denied")));

    // After a server restart the console notices the lost connection, listens again on a
    // new one and hears of the next drill.
    ASSERT_TRUE(stopServer());
    ASSERT_TRUE(startServer());
    teacherConnection.clear();
    // Loops past any connectionChanged(false) until the teacher's client reports itself connected
    // again.
    while (teacherConnection.isEmpty() || !teacherConnection.last().at(0).toBool())
        ASSERT_TRUE(teacherConnection.wait(15000));
    arrived.clear();
    pupil.submitDrill(makeDrill(kClass, QString::fromUtf8("=1+1")));
    ASSERT_TRUE(waitFor(stored, 2));
    ASSERT_TRUE(arrived.size() > 0 || arrived.wait(1000));
    EXPECT_EQ(arrived.first().at(0).toString(), kClass);
}
