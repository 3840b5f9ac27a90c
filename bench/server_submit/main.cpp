// Many pupils submitting their drills to one real PostgreSQL server, as a school's computer
// rooms do when their drills end in the same minute.
//
// Each simulated pupil plays a real drill session of 100 answers on a view without a window,
// and submits the drill it produced through a NetClient of its own (its own network thread,
// outbox folder and connection), as the program does. For each number of pupils it prints the
// submissions per second, the commit latency (from submitDrill to the drillStored signal on
// the main thread, the outbox write included), the drills the server holds afterwards, and
// how long a teacher's class table of 50 pupils takes to refresh.
//
// Run by scripts/bench.sh inside tests/server/pg_server.sh, which gives the superuser's
// PGHOST, PGPORT, PGUSER and PGPASSWORD:
//   bench_server_submit --admin PATH/numora-admin --sql-dir server/sql
//                       [--pupils 40,400,2000] [--spread 60] [--no-burst] [--history 200]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/convert.h"
#include "base/gbk.h"
#include "bench/server_bench.h"
#include "drill/drill_session.h"
#include "drill/drill_view.h"
#include "files/question_bank.h"
#include "net/net_client.h"
#include "net/server_calls.h"

namespace {

using namespace numora;
using namespace numora::serverbench;

constexpr int kAnswers = 100;
constexpr int kClassSize = 50;
const char* const kRangeTitle = "1、20以内加法";

// One pupil's fixed-count drill of 100 answers, 2 to 4 seconds apart, about one in seven
// wrong; the record is saved in the room's job/ folder as the program saves it.
net::DrillSubmission playDrill(const QString& base, const QString& className, const QString& pupil,
                               int pupilIndex) {
    QuietDrillView view(QString::number(kAnswers), QString::fromUtf8(kRangeTitle));
    DrillSession session(view);
    session.start(base, QDate::currentDate());
    session.chooseRange(1);
    session.chooseMode(1);
    session.chooseAmount(2);
    session.logIn();

    // The drill as the program submits it: the session hands it over once the record is
    // saved.
    std::optional<net::DrillSubmission> d;
    session.setFinishedHook(
        [&](const FinishedDrill& drill) { d = net::submissionOf(drill, className, pupil); });

    session.answer();  // the start press
    QRandomGenerator random(static_cast<quint32>(pupilIndex) + 1);
    qint64 elapsedMs = 0;
    for (int i = 0; i < kAnswers; ++i) {
        elapsedMs += random.bounded(2000, 4000);
        while ((session.state().CountElapsed + 1) * 1000LL <= elapsedMs) session.tick();
        const long double expected = session.state().ExpectedAnswer;
        const bool meantRight = random.bounded(7) != 0;
        view.answerBox = formatNumber(meantRight ? expected : expected + 1);
        session.answer();
    }
    session.tick();  // the drill ends on the next tick and saves its record
    if (!session.recordSaved() || !d) fail(QStringLiteral("the drill did not end"));
    if (d->answers.size() != kAnswers) fail(QStringLiteral("the drill lost answers"));
    return *d;
}

// --- the server's side, as its superuser ---

QString pupilName(int i) {
    return QStringLiteral("学生%1").arg(i + 1, 4, 10, QLatin1Char('0'));
}

// --- figures ---

struct Setup {
    QString admin;
    QString sqlDir;
    QString pupilPassword;
    QString teacherPassword;
    QString work;  // the simulated computers' folders
};

net::ServerSettings settingsFor(const QString& dbname, const QString& user, const QString& password,
                                const QString& cls) {
    net::ServerSettings s;
    s.host = qEnvironmentVariable("PGHOST");
    s.port = qEnvironmentVariable("PGPORT").toInt();
    s.dbname = dbname;
    s.user = user;
    s.password = password;
    s.sslmode = QStringLiteral("disable");  // 127.0.0.1; TLS is the school network's cost
    s.className = cls;
    return s;
}

// A database set up as a school's: init, the roster of classes of 50, a teacher.
void makeSchool(const Setup& setup, const QString& dbname, int pupils) {
    QSqlQuery create(superuser(QStringLiteral("postgres")));
    if (!create.exec(QStringLiteral("CREATE DATABASE %1").arg(dbname)))
        fail(create.lastError().text());
    const QString passwordFile = setup.work + QStringLiteral("/pupil.pw");
    QFile pw(passwordFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(setup.pupilPassword.toUtf8() + '\n') < 0)
        fail(QStringLiteral("cannot write ") + passwordFile);
    pw.close();
    runAdmin(setup.admin, dbname,
             {QStringLiteral("init"), QStringLiteral("--sql-dir"), setup.sqlDir,
              QStringLiteral("--pupil-password-file"), passwordFile});
    QByteArray csv = QStringLiteral("班级,姓名\n").toUtf8();
    for (int i = 0; i < pupils; ++i)
        csv += (className(i / kClassSize) + u',' + pupilName(i) + u'\n').toUtf8();
    const QString rosterFile = setup.work + QStringLiteral("/roster.csv");
    QFile roster(rosterFile);
    if (!roster.open(QIODevice::WriteOnly) || roster.write(csv) != csv.size())
        fail(QStringLiteral("cannot write ") + rosterFile);
    roster.close();
    runAdmin(setup.admin, dbname, {QStringLiteral("import-roster"), rosterFile});
    // The server's own time in submit_drill (pg_stat_user_functions), beside the latency.
    QSqlQuery track(superuser(QStringLiteral("postgres")));
    if (!track.exec(QStringLiteral("ALTER DATABASE %1 SET track_functions = 'pl'").arg(dbname)))
        fail(track.lastError().text());
    runAdmin(setup.admin, dbname, {QStringLiteral("add-teacher"), QStringLiteral("bench_wang")},
             setup.teacherPassword.toUtf8() + '\n');
}

struct TableTimes {
    std::vector<double> roundTripMs;  // requestClassTable to classTableReady
    qsizetype rows = 0;
};

// The teacher's console: requestClassTable's round trip on the teacher's own NetClient.
TableTimes timeClassTable(net::NetClient& teacher, const QString& cls, int times) {
    TableTimes out;
    QElapsedTimer t;
    bool ready = false;
    const auto c1 = QObject::connect(&teacher, &net::NetClient::classTableReady,
                                     [&](const QString&, const QList<net::ClassTableRow>& rows) {
                                         out.roundTripMs.push_back(t.nsecsElapsed() / 1e6);
                                         out.rows = rows.size();
                                         ready = true;
                                     });
    const auto c2 = QObject::connect(&teacher, &net::NetClient::classTableFailed,
                                     [](const QString&, const QString& error) {
                                         fail(QStringLiteral("class table: ") + error);
                                     });
    for (int i = 0; i < times; ++i) {
        ready = false;
        t.start();
        teacher.requestClassTable(cls);
        if (!waitFor([&] { return ready; }, 30000)) fail(QStringLiteral("no class table"));
    }
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return out;
}

// The statement of the class table alone, as the superuser: what the server spends on it.
std::vector<double> timeClassTableStatement(const QString& dbname, const QString& cls, int times) {
    QSqlDatabase db = superuser(dbname);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT class, pupil, to_json(started_at) #>> '{}', range_title, mode, amount, "
            "answered, correct, seconds FROM numora.class_table WHERE class = ? "
            "ORDER BY pupil, started_at")))
        fail(q.lastError().text());
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        q.addBindValue(cls);
        if (!q.exec()) fail(q.lastError().text());
        while (q.next()) {
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

// One line of the closing table.
struct Summary {
    int pupils;
    int spreadSeconds;
    int stored;
    double span;
    double median;
    double p99;
    qlonglong lost;
    double tableMs;
};
std::vector<Summary> summaries;
bool anyFailed = false;

struct Pupil {
    net::DrillSubmission drill;
    std::unique_ptr<net::NetClient> client;
    qint64 submittedNs = -1;
    qint64 storedNs = -1;
    qint64 queuedNs = -1;  // submitDrill returned: the outbox file written
    bool ready = false;    // the first attempt to connect came to an end
};

void runSchool(const Setup& setup, int pupils, int spreadSeconds) {
    const QString label = spreadSeconds > 0 ? QStringLiteral("spread") : QStringLiteral("burst");
    const QString dbname = QStringLiteral("bench_%1_%2").arg(pupils).arg(label);
    makeSchool(setup, dbname, pupils);

    // The drills, played before the minute starts: a folder per computer room.
    QElapsedTimer clock;
    clock.start();
    std::vector<Pupil> all(pupils);
    for (int i = 0; i < pupils; ++i) {
        const int room = i / kClassSize;
        const QString base = setup.work + QStringLiteral("/%1/room%2").arg(dbname).arg(room);
        if (i % kClassSize == 0) makeProgramFolder(base);
        all[i].drill = playDrill(base, className(room), pupilName(i), i);
    }
    const double playSeconds = clock.nsecsElapsed() / 1e9;

    // Every pupil's program: its NetClient starts, connects and fetches the roster.
    clock.restart();
    int ready = 0, online = 0, stored = 0, rejected = 0;
    std::vector<QString> refusals;
    for (int i = 0; i < pupils; ++i) {
        Pupil& p = all[i];
        const QString folder = setup.work + QStringLiteral("/%1/pupil%2").arg(dbname).arg(i);
        p.client = std::make_unique<net::NetClient>(
            settingsFor(dbname, QStringLiteral("numora_pupil"), setup.pupilPassword,
                        p.drill.className),
            folder + QStringLiteral("/.outbox"), folder + QStringLiteral("/.roster.json"));
        // A program whose first attempt fails (a connection storm can outlast the 10 s
        // timeout) submits through its outbox all the same.
        QObject::connect(p.client.get(), &net::NetClient::connectionChanged,
                         [&p, &ready, &online](bool isOnline, const QString&) {
                             if (p.ready) return;
                             p.ready = true;
                             ++ready;
                             if (isOnline) ++online;
                         });
        QObject::connect(p.client.get(), &net::NetClient::drillStored,
                         [&p, &stored, &clock](const QUuid& id) {
                             if (id == p.drill.id && p.storedNs < 0) {
                                 p.storedNs = clock.nsecsElapsed();
                                 ++stored;
                             }
                         });
        QObject::connect(p.client.get(), &net::NetClient::drillRejected,
                         [&rejected, &refusals](const QUuid&, const QString& reason) {
                             ++rejected;
                             refusals.push_back(reason);
                         });
        p.client->start();
    }
    waitFor([&] { return ready == pupils; }, 300000);
    const double startSeconds = clock.nsecsElapsed() / 1e9;
    const double memoryMiB = backendsMemoryMiB(dbname);

    // The teacher of the first class refreshes the table on every notice of a new drill.
    net::NetClient teacher(
        settingsFor(dbname, QStringLiteral("bench_wang"), setup.teacherPassword, QString()),
        QString(), QString());
    teacher.start();
    teacher.listenForDrills();
    timeClassTable(teacher, className(0), 1);  // connected and listening
    std::vector<double> refreshUnderLoad;
    {
        QElapsedTimer t;
        bool inFlight = false, again = false;
        const auto onNotice =
            QObject::connect(&teacher, &net::NetClient::drillArrived, [&](const QString& cls) {
                if (cls != className(0)) return;
                if (inFlight) {
                    again = true;
                    return;
                }
                inFlight = true;
                t.start();
                teacher.requestClassTable(cls);
            });
        const auto onTable =
            QObject::connect(&teacher, &net::NetClient::classTableReady,
                             [&](const QString& cls, const QList<net::ClassTableRow>&) {
                                 if (!inFlight) return;
                                 refreshUnderLoad.push_back(t.nsecsElapsed() / 1e6);
                                 inFlight = false;
                                 if (again) {
                                     again = false;
                                     inFlight = true;
                                     t.start();
                                     teacher.requestClassTable(cls);
                                 }
                             });

        // The minute: each pupil's drill ends at a random moment of it (all at once: a burst).
        // Each pupil's computer writes its own outbox file; a pool of threads stands in for
        // them, so one process writing the files in turn does not set the pace of a burst.
        QThreadPool computers;
        computers.setMaxThreadCount(16);
        QRandomGenerator random(static_cast<quint32>(pupils));
        clock.restart();
        for (Pupil& p : all) {
            const int at = spreadSeconds > 0 ? random.bounded(spreadSeconds * 1000) : 0;
            QTimer::singleShot(at, Qt::PreciseTimer, [&p, &clock, &computers] {
                p.submittedNs = clock.nsecsElapsed();
                computers.start([&p, &clock] {
                    p.client->submitDrill(p.drill);
                    p.queuedNs = clock.nsecsElapsed();
                });
            });
        }
        waitFor([&] { return stored + rejected == pupils; }, (spreadSeconds + 300) * 1000);
        waitFor([&] { return !inFlight; }, 10000);
        // Both handlers hold this block's variables.
        QObject::disconnect(onNotice);
        QObject::disconnect(onTable);
    }

    std::vector<double> latencyMs, outboxMs;
    qint64 first = -1, last = -1;
    for (const Pupil& p : all) {
        if (p.submittedNs >= 0 && (first < 0 || p.submittedNs < first)) first = p.submittedNs;
        if (p.queuedNs >= 0) outboxMs.push_back((p.queuedNs - p.submittedNs) / 1e6);
        if (p.storedNs < 0) continue;
        latencyMs.push_back((p.storedNs - p.submittedNs) / 1e6);
        last = std::max(last, p.storedNs);
    }
    const double span = last > first ? (last - first) / 1e9 : 0;

    // Counted on the server: what was stored, not what the clients heard.
    const qlonglong drills =
        scalar(dbname, QStringLiteral("SELECT count(*) FROM numora.drills")).toLongLong();
    const qlonglong answers =
        scalar(dbname, QStringLiteral("SELECT count(*) FROM numora.answers")).toLongLong();
    const qlonglong whole =
        scalar(dbname, QStringLiteral("SELECT count(*) FROM numora.drills d WHERE "
                                      "(SELECT count(*) FROM numora.answers a WHERE "
                                      "a.drill_id = d.id) = d.answered"))
            .toLongLong();

    // A backend hands in its statistics when idle, within 10 s.
    const auto functionStats = [&](const char* column) {
        return scalar(dbname, QStringLiteral("SELECT coalesce(sum(%1), 0) FROM "
                                             "pg_stat_user_functions WHERE funcname = "
                                             "'submit_drill'")
                                  .arg(QLatin1String(column)))
            .toDouble();
    };
    waitFor([&] { return functionStats("calls") >= stored; }, 15000);
    const double calls = functionStats("calls");
    const double functionMs = calls > 0 ? functionStats("total_time") / calls : 0;

    const TableTimes table = timeClassTable(teacher, className(0), 20);
    const std::vector<double> statement = timeClassTableStatement(dbname, className(0), 20);

    std::printf("%d pupils, drills ending %s:\n", pupils,
                spreadSeconds > 0 ? qPrintable(QStringLiteral("over %1 s").arg(spreadSeconds))
                                  : "all at once");
    std::printf(
        "  drills played (session, record saved): %.1f s; %d of %d programs connected "
        "in %.1f s (the rest through their outbox); their backends %.0f MiB\n",
        playSeconds, online, pupils, startSeconds, memoryMiB);
    std::printf("  committed %d of %d in %.1f s from the first submission (%.1f submissions/s)\n",
                stored, pupils, span, span > 0 ? stored / span : 0.0);
    std::printf("  commit latency: median %.0f ms, 99th percentile %.0f ms, worst %.0f ms\n",
                percentile(latencyMs, 0.5), percentile(latencyMs, 0.99),
                percentile(latencyMs, 1.0));
    std::printf(
        "  of which: the outbox file (a free thread of the pool, the write) median %.1f ms; "
        "submit_drill on the server mean "
        "%.1f ms (before its commit)\n",
        percentile(outboxMs, 0.5), functionMs);
    std::printf(
        "  on the server: %lld drills, %lld answers, %lld drills whole; lost %lld; "
        "refused %d\n",
        drills, answers, whole, pupils - drills, rejected);
    for (size_t i = 0; i < refusals.size() && i < 3; ++i)
        std::printf("    refused: %s\n", qPrintable(refusals[i]));
    std::printf(
        "  teacher's table of %s (%lld rows): during the minute median %.0f ms, worst "
        "%.0f ms (%zu refreshes); afterwards round trip median %.1f ms, the statement "
        "alone %.1f ms\n",
        qPrintable(className(0)), static_cast<long long>(table.rows),
        percentile(refreshUnderLoad, 0.5), percentile(refreshUnderLoad, 1.0),
        refreshUnderLoad.size(), percentile(table.roundTripMs, 0.5), percentile(statement, 0.5));
    std::fflush(stdout);
    if (stored != pupils || drills != pupils || whole != pupils) {
        std::printf("  FAILED: not every drill was committed whole\n");
        anyFailed = true;
    }
    summaries.push_back({pupils, spreadSeconds, stored, span, percentile(latencyMs, 0.5),
                         percentile(latencyMs, 0.99), pupils - drills,
                         percentile(table.roundTripMs, 0.5)});
    all.clear();  // every NetClient's thread ends and its connection closes
}

// A school year on the last server: 200 more drills for each of 2,000 pupils, then the
// teacher's table of a class of 50 with its 10,000 rows.
void runYear(const Setup& setup, int pupils, int history) {
    const QString dbname = QStringLiteral("bench_%1_year").arg(pupils);
    makeSchool(setup, dbname, pupils);
    QSqlQuery q(superuser(dbname));
    QElapsedTimer t;
    t.start();
    if (!q.prepare(QStringLiteral(
            "INSERT INTO numora.drills (id, class_id, pupil_id, started_at, range_title, mode, "
            "amount, answered, correct, seconds) "
            "SELECT gen_random_uuid(), p.class_id, p.id, now() - g * interval '1 day', ?, "
            "'count', 100, 100, 80 + g % 20, 300 FROM numora.pupils p, generate_series(1, ?) g")))
        fail(q.lastError().text());
    q.addBindValue(QString::fromUtf8(kRangeTitle));
    q.addBindValue(history);
    if (!q.exec() || !q.exec(QStringLiteral("ANALYZE"))) fail(q.lastError().text());
    net::NetClient teacher(
        settingsFor(dbname, QStringLiteral("bench_wang"), setup.teacherPassword, QString()),
        QString(), QString());
    teacher.start();
    timeClassTable(teacher, className(0), 1);
    const TableTimes table = timeClassTable(teacher, className(0), 20);
    const std::vector<double> statement = timeClassTableStatement(dbname, className(0), 20);
    std::printf("a school year (%d drills for each of %d pupils, filled in %.1f s):\n", history,
                pupils, t.nsecsElapsed() / 1e9);
    std::printf(
        "  teacher's table of the first class (%lld rows): round trip median %.0f ms, "
        "worst %.0f ms; the statement alone median %.0f ms\n",
        static_cast<long long>(table.rows), percentile(table.roundTripMs, 0.5),
        percentile(table.roundTripMs, 1.0), percentile(statement, 0.5));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setBenchName("bench_server_submit");
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("admin"), QStringLiteral("numora-admin"), QStringLiteral("path")},
        {QStringLiteral("sql-dir"), QStringLiteral("the schema's files"), QStringLiteral("dir")},
        {QStringLiteral("pupils"), QStringLiteral("numbers of pupils"), QStringLiteral("list"),
         QStringLiteral("40,400,2000")},
        {QStringLiteral("spread"), QStringLiteral("seconds the drills end over"),
         QStringLiteral("s"), QStringLiteral("60")},
        {QStringLiteral("no-burst"), QStringLiteral("no run with every drill ending at once")},
        {QStringLiteral("history"), QStringLiteral("drills per pupil of the school year"),
         QStringLiteral("n"), QStringLiteral("200")},
    });
    parser.process(app);
    if (qEnvironmentVariableIsEmpty("PGPORT")) fail(QStringLiteral("run it in pg_server.sh"));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/numora-bench-server-XXXXXX"));
    if (!work.isValid()) fail(QStringLiteral("no temporary folder"));
    const Setup setup{parser.value(QStringLiteral("admin")),
                      parser.value(QStringLiteral("sql-dir")), randomPassword(), randomPassword(),
                      work.path()};
    std::vector<int> sizes;
    for (const QString& n : parser.value(QStringLiteral("pupils")).split(u','))
        sizes.push_back(n.toInt());
    const int spread = parser.value(QStringLiteral("spread")).toInt();

    std::printf("server: max_connections %s, synchronous_commit %s, fsync %s, shared_buffers %s\n",
                qPrintable(setting("max_connections")), qPrintable(setting("synchronous_commit")),
                qPrintable(setting("fsync")), qPrintable(setting("shared_buffers")));
    for (int n : sizes) {
        runSchool(setup, n, spread);
        if (!parser.isSet(QStringLiteral("no-burst"))) runSchool(setup, n, 0);
    }
    const int history = parser.value(QStringLiteral("history")).toInt();
    if (history > 0)
        runYear(setup, std::min(*std::max_element(sizes.begin(), sizes.end()), 2000), history);
    std::printf(
        "\n| pupils | drills ending | all committed after | submissions/s | commit latency "
        "median | 99th percentile | lost | teacher's table of the class |\n"
        "|---|---|---|---|---|---|---|---|\n");
    for (const Summary& r : summaries)
        std::printf(
            "| %d | %s | %.1f s | %.1f | %.0f ms | %.0f ms | %lld | %.0f ms |\n", r.pupils,
            r.spreadSeconds > 0 ? qPrintable(QStringLiteral("over %1 s").arg(r.spreadSeconds))
                                : "at once",
            r.span, r.span > 0 ? r.stored / r.span : 0.0, r.median, r.p99, r.lost, r.tableMs);
    return anyFailed ? 1 : 0;
}
