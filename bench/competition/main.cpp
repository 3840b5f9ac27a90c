// Class competitions under load: many pupils answering at once, their answers going to one
// real PostgreSQL server in batches, and teachers' consoles following the live ranking.
//
// Each simulated pupil plays a real drill session (the drill rules on a view without a
// window) of a timed competition, answering every 1 to 2 s (1.5 s on average). The drills
// are played before the clock starts, against the schedule's clock, so that during the
// measured minutes this process only sends: the pupils' computers are other machines in a
// school. The answers then come due at their scheduled moments and go out as the program's
// network thread sends them: a pupil's waiting answers in one batch, at most one batch every
// 500 ms, one batch at a time per pupil.
//
// A school's 1,000 pupils' programs would hold 1,000 connections, about 1.6 GiB of server
// memory on this machine; here a pool of connections carries them (--connections, 50 by
// default), each pupil always on the same one, so its batches keep their order. Each call is
// still one pupil's batch in its own transaction, as the program makes it.
//
// Teachers' consoles (--teachers connections) LISTEN on numora_competition_answers and fetch
// a competition's ranking on its notices, one fetch at a time per competition, notices that
// arrive meanwhile coalesced into the next. An answer is in the ranking when a fetched
// ranking's 完成题数 of its pupil reaches its number; its delay runs from the moment it came
// due on the pupil's side to the end of that fetch.
//
// Run by scripts/bench.sh inside tests/server/pg_server.sh, which gives the superuser's
// PGHOST, PGPORT, PGUSER and PGPASSWORD:
//   bench_competition --admin PATH/numora-admin --sql-dir server/sql
//                     [--run 1000:1 --run 5000:100] [--seconds 180] [--connections 50]
//                     [--teachers 4] [--batch-ms 500] [--pupils-async-commit]
// --pupils-async-commit lets the pupils' role commit without waiting for the disk, to show
// what the answer batches cost when only the drill at its end is made durable.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <type_traits>
#include <vector>

#include "base/convert.h"
#include "bench/server_bench.h"
#include "drill/drill_session.h"
#include "drill/drill_view.h"
#include "net/competition_calls.h"

namespace {

using namespace numora;
using namespace numora::serverbench;

constexpr int kRangeNumber = 2;  // "2、20以内一步加减法": data/201.tm, the drill's range 1
const char* const kAnswersChannel = "numora_competition_answers";

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- the server's side, as its superuser ---

QString pupilName(int i) {
    return QStringLiteral("学生%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

QSqlDatabase openAs(const QString& connection, const QString& dbname, const QString& user,
                    const QString& password) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariable("PGPORT").toInt());
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(dbname);
    db.setConnectOptions(QStringLiteral("sslmode=disable;connect_timeout=10"));
    return db;
}

// --- the pupils ---

struct Pupil {
    net::CompetitionPupil who;
    // The drill, played ahead: each answer with the moment it comes due (ns after the start).
    QList<net::CompetitionAnswer> answers;
    std::vector<qint64> dueNs;
    // While the clock runs (the main thread only):
    int due = 0;                    // answers come due so far
    std::vector<qint64> createdNs;  // when each came due, by the steady clock
    int sent = 0;                   // answers handed to a batch that came back stored
    int inBatch = 0;                // answers in the batch under way
    bool inFlight = false;
    bool joined = false;
    qint64 lastBatchNs = 0;  // when the last batch went out
    int ranked = 0;          // answers seen in a fetched ranking
};

// A pupil's drill of a timed competition of the given seconds, answers every 1 to 2 s, about
// one in seven wrong; played at once against the schedule's clock (the session ticks at each
// whole second of it), its record saved in the pupil's folder.
void playDrill(Pupil& p, const QString& base, int seconds, quint32 seed, quint32 pupilSeed) {
    QuietDrillView view(QString::number(seconds), net::competitionRangeTitle(kRangeNumber));
    DrillSession session(view);
    session.start(base, QDate::currentDate());
    session.chooseRange(kRangeNumber - 1);
    session.chooseMode(0);
    session.chooseAmount(0);
    view.amount = QString::number(seconds);
    const QString folder = base + QStringLiteral("/job/") + p.who.pupil;
    QDir().mkpath(folder);
    session.setPupilStep([folder]() -> std::optional<QString> { return folder; });
    session.seedRandom(seed);
    session.logIn();
    session.answer();  // the start press, at the competition's start

    QRandomGenerator random(pupilSeed);
    qint64 atMs = random.bounded(1000, 2001);
    int elapsed = 0;
    while (atMs < qint64(seconds) * 1000) {
        while ((elapsed + 1) * 1000LL <= atMs) {
            session.tick();
            ++elapsed;
        }
        const long double expected = session.state().ExpectedAnswer;
        view.answerBox = formatNumber(random.bounded(7) != 0 ? expected : expected + 1);
        session.answer();
        const AnsweredQuestion& a = session.drill().answers.last();
        // The program's clock at that moment: the schedule's, to the millisecond.
        p.answers.append({int(p.answers.size()) + 1, a.question, a.typed, a.right, atMs / 1000.0});
        p.dueNs.push_back(atMs * 1000000);
        atMs += random.bounded(1000, 2001);
    }
    while (elapsed < seconds) {
        session.tick();
        ++elapsed;
    }
    if (!session.recordSaved()) fail(QStringLiteral("the drill did not end"));
}

// --- the pool of connections carrying the pupils' calls ---

struct Job {
    enum Kind { Join, Answers } kind = Answers;
    int pupil = 0;
    net::CompetitionPupil who;
    QList<net::CompetitionAnswer> answers;
    qint64 sentNs = 0;
};

struct Reply {
    Job job;
    net::CallStatus status;
    int stored = 0;
    qint64 doneNs = 0;
};

// One connection on a thread of its own, taking its pupils' calls in order.
class Carrier {
  public:
    Carrier(int index, QString dbname, QString password, std::function<void(Reply)> done)
        : m_index(index),
          m_dbname(std::move(dbname)),
          m_password(std::move(password)),
          m_done(std::move(done)) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    ~Carrier() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread->wait();
    }
    void post(Job job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

  private:
    void run() {
        const QString name = QStringLiteral("carrier-%1").arg(m_index);
        {
            QSqlDatabase db = openAs(name, m_dbname, QStringLiteral("numora_pupil"), m_password);
            for (;;) {
                Job job;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                    if (m_stop) break;
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
                Reply reply;
                if (!db.isOpen() && !db.open()) {
                    reply.status = {net::CallOutcome::Failed, QString(), db.lastError().text()};
                } else if (job.kind == Job::Join) {
                    reply.status = net::joinCompetition(db, job.who);
                } else {
                    reply.status =
                        net::submitCompetitionAnswers(db, job.who, job.answers, &reply.stored);
                }
                if (reply.status.outcome == net::CallOutcome::Failed) db.close();
                reply.doneNs = nowNs();
                reply.job = std::move(job);
                m_done(std::move(reply));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    int m_index;
    QString m_dbname;
    QString m_password;
    std::function<void(Reply)> m_done;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
};

// --- the teachers' consoles ---

struct Sighting {
    int pupil;
    int answered;
};

// A console's connection on a thread of its own with its event loop (the driver's
// notifications come through it), following some of the competitions.
class Console : public QObject {
  public:
    // pupils: the global index of each competition's roster names.
    Console(int index, const QString& dbname, const QString& password,
            QHash<QUuid, QHash<QString, int>> pupils,
            std::function<void(qint64, double, std::vector<Sighting>)> seen)
        : m_name(QStringLiteral("console-%1").arg(index)),
          m_dbname(dbname),
          m_password(password),
          m_pupils(std::move(pupils)),
          m_seen(std::move(seen)) {
        m_thread.start();
        moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            this, [this] { open(); }, Qt::BlockingQueuedConnection);
    }
    ~Console() override {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_db.close();
                m_db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Fetches every ranking once more (the closing check), from the console's thread.
    void fetchAll() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (auto it = m_pupils.cbegin(); it != m_pupils.cend(); ++it) fetch(it.key());
            },
            Qt::BlockingQueuedConnection);
    }
    qint64 notices() const { return m_notices; }

  private:
    void open() {
        // A connection belongs to the thread that made it.
        m_db = openAs(m_name, m_dbname, QStringLiteral("bench_teacher"), m_password);
        if (!m_db.open()) fail(QStringLiteral("teacher: ") + m_db.lastError().text());
        QSqlDriver* driver = m_db.driver();
        connect(
            driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (name != QLatin1String(kAnswersChannel)) return;
                const QUuid id = QUuid::fromString(payload.toString());
                if (!m_pupils.contains(id)) return;
                ++m_notices;
                if (!m_dirty.contains(id)) {
                    m_dirty.insert(id);
                    m_turns.push_back(id);
                }
                schedule();
            });
        if (!driver->subscribeToNotification(QString::fromLatin1(kAnswersChannel)))
            fail(QStringLiteral("teacher: cannot listen"));
    }
    // One fetch per turn of the event loop, so notices are read between fetches.
    void schedule() {
        if (m_scheduled) return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                if (m_turns.empty()) return;
                const QUuid id = m_turns.front();
                m_turns.pop_front();
                m_dirty.remove(id);
                fetch(id);
                if (!m_turns.empty()) schedule();
            },
            Qt::QueuedConnection);
    }
    void fetch(const QUuid& id) {
        const qint64 started = nowNs();
        QList<net::RankingRow> rows;
        const net::CallStatus status = net::fetchRanking(m_db, id, &rows);
        if (!status.ok()) fail(QStringLiteral("ranking: ") + status.message);
        const qint64 done = nowNs();
        const QHash<QString, int>& names = m_pupils[id];
        std::vector<Sighting> sightings;
        sightings.reserve(rows.size());
        for (const net::RankingRow& r : rows) {
            const auto it = names.constFind(r.pupil);
            if (it != names.cend()) sightings.push_back({it.value(), r.answered});
        }
        m_seen(done, (done - started) / 1e6, std::move(sightings));
    }

    QString m_name;
    QString m_dbname;
    QString m_password;
    QSqlDatabase m_db;
    QThread m_thread;
    QHash<QUuid, QHash<QString, int>> m_pupils;
    std::function<void(qint64, double, std::vector<Sighting>)> m_seen;
    // Competitions with notices not yet fetched, in the order their first notice came, so
    // that no competition waits behind others noticed after it.
    QSet<QUuid> m_dirty;
    std::deque<QUuid> m_turns;
    bool m_scheduled = false;
    qint64 m_notices = 0;
};

// --- one run ---

struct Options {
    QString admin;
    QString sqlDir;
    QString work;
    int seconds = 180;
    int connections = 50;
    int teachers = 4;
    int batchMs = 500;
    bool asyncPupils = false;  // the pupils' role commits without waiting for the disk
};

struct Summary {
    int pupils;
    int classes;
    int seconds;
    qint64 sent;
    qint64 stored;
    double perSecond;
    double median;
    double p99;
    qint64 lost;
    bool goal;
    bool asyncPupils;
};
std::vector<Summary> summaries;

void runCompetition(const Options& o, int pupils, int classes) {
    const QString dbname = QStringLiteral("bench_comp_%1_%2").arg(pupils).arg(classes);
    const QString pupilPassword = randomPassword(), teacherPassword = randomPassword();
    const int classSize = (pupils + classes - 1) / classes;
    {
        QSqlQuery create(superuser(QStringLiteral("postgres")));
        if (!create.exec(QStringLiteral("CREATE DATABASE %1").arg(dbname)))
            fail(create.lastError().text());
    }
    const QString folder = o.work + u'/' + dbname;
    QDir().mkpath(folder);
    QFile pw(folder + QStringLiteral("/pupil.pw"));
    if (!pw.open(QIODevice::WriteOnly) || pw.write(pupilPassword.toUtf8() + '\n') < 0)
        fail(QStringLiteral("cannot write the password file"));
    pw.close();
    runAdmin(o.admin, dbname,
             {QStringLiteral("init"), QStringLiteral("--sql-dir"), o.sqlDir,
              QStringLiteral("--pupil-password-file"), pw.fileName()});
    QByteArray csv = QStringLiteral("班级,姓名\n").toUtf8();
    for (int i = 0; i < pupils; ++i)
        csv += (className(i / classSize) + u',' + pupilName(i) + u'\n').toUtf8();
    QFile roster(folder + QStringLiteral("/roster.csv"));
    if (!roster.open(QIODevice::WriteOnly) || roster.write(csv) != csv.size())
        fail(QStringLiteral("cannot write the roster"));
    roster.close();
    runAdmin(o.admin, dbname, {QStringLiteral("import-roster"), roster.fileName()});
    if (o.asyncPupils) {
        QSqlQuery q(superuser(QStringLiteral("postgres")));
        if (!q.exec(QStringLiteral("ALTER ROLE numora_pupil IN DATABASE %1 SET "
                                   "synchronous_commit = off")
                        .arg(dbname)))
            fail(q.lastError().text());
    }
    runAdmin(o.admin, dbname, {QStringLiteral("add-teacher"), QStringLiteral("bench_teacher")},
             teacherPassword.toUtf8() + '\n');

    // The teachers start a timed competition for each class.
    std::vector<net::Competition> competitions;
    {
        QSqlDatabase db = openAs(QStringLiteral("starter"), dbname, QStringLiteral("bench_teacher"),
                                 teacherPassword);
        if (!db.open()) fail(QStringLiteral("teacher: ") + db.lastError().text());
        for (int k = 0; k < classes; ++k) {
            net::CompetitionStart start;
            start.className = className(k);
            start.rangeNumber = kRangeNumber;
            start.rangeTitle = net::competitionRangeTitle(kRangeNumber);
            start.mode = net::DrillMode::Timed;
            start.amount = o.seconds;
            QUuid id;
            net::CallStatus s = net::startCompetition(db, start, &id);
            if (!s.ok()) fail(QStringLiteral("start: ") + s.message);
            std::optional<net::Competition> c;
            s = net::fetchCurrentCompetition(db, start.className, &c);
            if (!s.ok() || !c || c->id != id) fail(QStringLiteral("no running competition"));
            competitions.push_back(*c);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("starter"));

    // Every pupil's drill, played ahead with its competition's seed.
    const qint64 playStart = nowNs();
    std::vector<Pupil> all(pupils);
    for (int i = 0; i < pupils; ++i) {
        const int k = i / classSize;
        const QString base = folder + QStringLiteral("/class%1").arg(k);
        if (i % classSize == 0) makeProgramFolder(base);
        Pupil& p = all[i];
        p.who = {competitions[k].id, className(k), pupilName(i), QUuid::createUuid()};
        playDrill(p, base, o.seconds, competitions[k].seed, quint32(i) + 1);
        p.createdNs.reserve(p.answers.size());
    }
    const double playSeconds = (nowNs() - playStart) / 1e9;

    // The carriers' replies come to the main thread.
    QObject sink;
    std::vector<double> callMs;
    qint64 stored = 0, failures = 0, refusals = 0, batches = 0;
    QString firstRefusal;
    int joined = 0;
    qint64 lastStoredNs = 0;
    std::vector<int> waiting;  // pupils with answers waiting, in no order
    std::vector<char> isWaiting(pupils, 0);
    std::vector<int> joinAgain;
    const auto onReply = [&](Reply& r) {
        Pupil& p = all[r.job.pupil];
        p.inFlight = false;
        if (r.status.outcome == net::CallOutcome::Refused) {
            ++refusals;
            if (firstRefusal.isEmpty()) firstRefusal = r.status.message;
            if (r.job.kind == Job::Answers) p.inBatch = 0;
            return;
        }
        if (!r.status.ok()) {
            ++failures;
            if (r.job.kind == Job::Join) {
                joinAgain.push_back(r.job.pupil);
                return;
            }
            // The batch's answers go again with the pupil's next one.
            p.inBatch = 0;
            if (!isWaiting[r.job.pupil]) {
                isWaiting[r.job.pupil] = 1;
                waiting.push_back(r.job.pupil);
            }
            return;
        }
        if (r.job.kind == Job::Join) {
            p.joined = true;
            ++joined;
            return;
        }
        ++batches;
        callMs.push_back((r.doneNs - r.job.sentNs) / 1e6);
        p.sent += p.inBatch;
        p.inBatch = 0;
        stored += r.stored;
        if (r.stored > 0) lastStoredNs = r.doneNs;
    };
    std::vector<std::unique_ptr<Carrier>> carriers;
    const int connections = std::min(o.connections, pupils);
    for (int c = 0; c < connections; ++c)
        carriers.push_back(
            std::make_unique<Carrier>(c, dbname, pupilPassword, [&sink, &onReply](Reply r) {
                QMetaObject::invokeMethod(
                    &sink, [&onReply, r = std::move(r)]() mutable { onReply(r); },
                    Qt::QueuedConnection);
            }));
    const auto carrierOf = [&](int pupil) -> Carrier& { return *carriers[pupil % connections]; };

    // The pupils join, each through its carrier.
    const auto join = [&](int i) {
        all[i].inFlight = true;
        carrierOf(i).post({Job::Join, i, all[i].who, {}, nowNs()});
    };
    for (int i = 0; i < pupils; ++i) join(i);
    waitFor(
        [&] {
            for (int i : joinAgain) join(i);
            joinAgain.clear();
            return joined + refusals >= pupils;
        },
        300000);
    if (joined != pupils)
        fail(
            QStringLiteral("%1 of %2 pupils joined: %3").arg(joined).arg(pupils).arg(firstRefusal));

    // The consoles, each following a share of the competitions.
    std::vector<double> delaysMs, fetchMs;
    qint64 fetches = 0;
    const int teachers = std::min(o.teachers, classes);
    std::vector<QHash<QUuid, QHash<QString, int>>> shares(teachers);
    for (int i = 0; i < pupils; ++i) {
        const int k = i / classSize;
        shares[k % teachers][competitions[k].id].insert(all[i].who.pupil, i);
    }
    std::vector<std::unique_ptr<Console>> consoles;
    for (int t = 0; t < teachers; ++t)
        consoles.push_back(std::make_unique<Console>(
            t, dbname, teacherPassword, shares[t],
            [&sink, &all, &delaysMs, &fetchMs, &fetches](qint64 at, double ms,
                                                         std::vector<Sighting> rows) {
                QMetaObject::invokeMethod(
                    &sink,
                    [&, at, ms, rows = std::move(rows)] {
                        ++fetches;
                        fetchMs.push_back(ms);
                        for (const Sighting& s : rows) {
                            Pupil& p = all[s.pupil];
                            const int upTo = std::min<int>(s.answered, int(p.createdNs.size()));
                            for (; p.ranked < upTo; ++p.ranked)
                                delaysMs.push_back((at - p.createdNs[p.ranked]) / 1e6);
                        }
                    },
                    Qt::QueuedConnection);
            }));
    const double memoryMiB = backendsMemoryMiB(dbname);

    // The clock runs. A pass every 2 ms brings the answers that came due into their pupils'
    // waiting lists and sends each pupil's list when its last batch is back and 500 ms old.
    const qint64 batchNs = qint64(o.batchMs) * 1000000;
    std::vector<double> lateMs;  // how late an answer came due: this process keeping up
    using Due = std::pair<qint64, int>;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> schedule;
    for (int i = 0; i < pupils; ++i)
        if (!all[i].dueNs.empty()) schedule.push({all[i].dueNs[0], i});
    qint64 created = 0;
    const qint64 start = nowNs();
    const auto send = [&](int i, qint64 now) {
        Pupil& p = all[i];
        Job job{Job::Answers, i, p.who, {}, now};
        const int from = p.sent;
        p.inBatch = p.due - from;
        job.answers = p.answers.mid(from, p.inBatch);
        p.inFlight = true;
        p.lastBatchNs = now;
        carrierOf(i).post(std::move(job));
    };
    QTimer pass;
    pass.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const qint64 now = nowNs();
        while (!schedule.empty() && start + schedule.top().first <= now) {
            const auto [at, i] = schedule.top();
            schedule.pop();
            Pupil& p = all[i];
            lateMs.push_back((now - start - at) / 1e6);
            p.createdNs.push_back(now);
            ++p.due;
            ++created;
            if (p.due < p.answers.size()) schedule.push({p.dueNs[p.due], i});
            if (!isWaiting[i]) {
                isWaiting[i] = 1;
                waiting.push_back(i);
            }
        }
        for (size_t w = 0; w < waiting.size();) {
            const int i = waiting[w];
            Pupil& p = all[i];
            if (p.inFlight || now - p.lastBatchNs < batchNs) {
                ++w;
                continue;
            }
            if (p.sent < p.due) send(i, now);
            if (p.sent + p.inBatch >= p.due) {
                isWaiting[i] = 0;
                waiting[w] = waiting.back();
                waiting.pop_back();
            } else {
                ++w;
            }
        }
    });
    pass.start(2);
    const auto allStored = [&] {
        if (!schedule.empty()) return false;
        for (const Pupil& p : all)
            if (p.sent < p.due || p.inFlight) return false;
        return true;
    };
    waitFor(allStored, (o.seconds + 120) * 1000);
    const qint64 sentAllNs = nowNs();
    const auto allRanked = [&] {
        for (const Pupil& p : all)
            if (p.ranked < p.due) return false;
        return true;
    };
    waitFor(allRanked, 30000);
    pass.stop();
    const double tailSeconds = (nowNs() - sentAllNs) / 1e9;
    qint64 notices = 0;
    for (const auto& c : consoles) notices += c->notices();
    const qint64 unseenAfterWait = [&] {
        qint64 n = 0;
        for (const Pupil& p : all) n += p.due - p.ranked;
        return n;
    }();
    consoles.clear();
    carriers.clear();
    QCoreApplication::processEvents();

    // Counted on the server: what was stored, not what the programs heard.
    qint64 inTable = 0;
    for (const net::Competition& c : competitions)
        inTable += scalar(dbname,
                          QStringLiteral("SELECT count(*) FROM numora.competition_answers "
                                         "WHERE competition_id = ?::uuid"),
                          {c.id.toString(QUuid::WithoutBraces)})
                       .toLongLong();
    const double span = (lastStoredNs - start) / 1e9;
    const double perSecond = span > 0 ? stored / span : 0;
    const qint64 lost = created - inTable;
    const double p99 = percentile(delaysMs, 0.99);
    const bool goal = lost == 0 && unseenAfterWait == 0 && p99 < 1000;

    std::printf(
        "%d pupils in %d competition%s (%d a class), %d s, an answer every 1 to 2 s "
        "(1.5 s on average), batches at most every %d ms:\n",
        pupils, classes, classes == 1 ? "" : "s", classSize, o.seconds, o.batchMs);
    std::printf(
        "  drills played ahead in %.1f s (questions drawn with the competition's seed); "
        "%d connections carry the pupils "
        "(%s each), %d %s; the database's backends %.0f MiB\n",
        playSeconds, connections,
        qPrintable(pupils % connections == 0 ? QString::number(pupils / connections)
                                             : QStringLiteral("%1 to %2")
                                                   .arg(pupils / connections)
                                                   .arg(pupils / connections + 1)),
        teachers, teachers == 1 ? "teacher's console" : "teachers' consoles", memoryMiB);
    std::printf(
        "  answers: %lld came due, %lld stored (%lld in numora.competition_answers), "
        "%.1f stored a second over %.1f s; lost %lld\n",
        static_cast<long long>(created), static_cast<long long>(stored),
        static_cast<long long>(inTable), perSecond, span, static_cast<long long>(lost));
    std::printf(
        "  batches: %lld stored, call median %.1f ms, 99th percentile %.1f ms, worst "
        "%.0f ms; %lld failed and sent again, %lld refused%s%s\n",
        static_cast<long long>(batches), percentile(callMs, 0.5), percentile(callMs, 0.99),
        percentile(callMs, 1.0), static_cast<long long>(failures), static_cast<long long>(refusals),
        firstRefusal.isEmpty() ? "" : ": ", qPrintable(firstRefusal));
    std::printf(
        "  answer to its place in the ranking: median %.0f ms, 99th percentile %.0f ms, "
        "worst %.0f ms (%zu answers seen; %lld not seen %.1f s after the last was "
        "stored)\n",
        percentile(delaysMs, 0.5), p99, percentile(delaysMs, 1.0), delaysMs.size(),
        static_cast<long long>(unseenAfterWait), tailSeconds);
    std::printf(
        "  rankings: %lld fetched on %lld notices, fetch median %.1f ms, 99th "
        "percentile %.1f ms; answers came due late by median %.1f ms, 99th percentile "
        "%.1f ms (this process keeping up)\n",
        static_cast<long long>(fetches), static_cast<long long>(notices), percentile(fetchMs, 0.5),
        percentile(fetchMs, 0.99), percentile(lateMs, 0.5), percentile(lateMs, 0.99));
    if (o.asyncPupils)
        std::printf(
            "  (the pupils' role committed without waiting for the disk: "
            "synchronous_commit off for numora_pupil)\n");
    std::printf("  goal (99th percentile under 1 s, none lost): %s\n", goal ? "met" : "NOT met");
    std::fflush(stdout);
    summaries.push_back({pupils, classes, o.seconds, created, inTable, perSecond,
                         percentile(delaysMs, 0.5), p99, lost, goal, o.asyncPupils});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setBenchName("bench_competition");
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("admin"), QStringLiteral("numora-admin"), QStringLiteral("path")},
        {QStringLiteral("sql-dir"), QStringLiteral("the schema's files"), QStringLiteral("dir")},
        {QStringLiteral("run"),
         QStringLiteral("a run of PUPILS in CLASSES competitions at once (repeatable; default "
                        "1000:1 and 5000:100)"),
         QStringLiteral("pupils:classes")},
        {QStringLiteral("seconds"), QStringLiteral("the competition's length"), QStringLiteral("s"),
         QStringLiteral("180")},
        {QStringLiteral("connections"), QStringLiteral("connections carrying the pupils"),
         QStringLiteral("n"), QStringLiteral("50")},
        {QStringLiteral("teachers"), QStringLiteral("teachers' consoles (at most one a class)"),
         QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("pupils-async-commit"),
         QStringLiteral("the pupils' role commits without waiting for the disk "
                        "(synchronous_commit off for numora_pupil in the run's database)")},
        {QStringLiteral("batch-ms"), QStringLiteral("a pupil's batches at most this often"),
         QStringLiteral("ms"), QStringLiteral("500")},
    });
    parser.process(app);
    if (qEnvironmentVariableIsEmpty("PGPORT")) fail(QStringLiteral("run it in pg_server.sh"));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/numora-bench-competition-XXXXXX"));
    if (!work.isValid()) fail(QStringLiteral("no temporary folder"));
    Options o;
    o.admin = parser.value(QStringLiteral("admin"));
    o.sqlDir = parser.value(QStringLiteral("sql-dir"));
    o.work = work.path();
    o.seconds = parser.value(QStringLiteral("seconds")).toInt();
    o.connections = parser.value(QStringLiteral("connections")).toInt();
    o.teachers = parser.value(QStringLiteral("teachers")).toInt();
    o.batchMs = parser.value(QStringLiteral("batch-ms")).toInt();
    o.asyncPupils = parser.isSet(QStringLiteral("pupils-async-commit"));
    if (o.seconds < 3 || o.connections < 1 || o.teachers < 1 || o.batchMs < 0)
        fail(QStringLiteral("--seconds is at least 3, --connections and --teachers at least 1"));
    QStringList runs = parser.values(QStringLiteral("run"));
    if (runs.isEmpty()) runs = {QStringLiteral("1000:1"), QStringLiteral("5000:100")};
    std::vector<std::pair<int, int>> sizes;
    for (const QString& r : runs) {
        const QStringList parts = r.split(u':');
        const int pupils = parts.value(0).toInt(), classes = parts.value(1).toInt();
        if (parts.size() != 2 || pupils < 1 || classes < 1 || classes > pupils)
            fail(QStringLiteral("--run PUPILS:CLASSES, not ") + r);
        sizes.push_back({pupils, classes});
    }

    std::printf("server: max_connections %s, synchronous_commit %s, fsync %s, shared_buffers %s\n",
                qPrintable(setting("max_connections")), qPrintable(setting("synchronous_commit")),
                qPrintable(setting("fsync")), qPrintable(setting("shared_buffers")));
    std::fflush(stdout);
    for (const auto& [pupils, classes] : sizes) runCompetition(o, pupils, classes);
    std::printf(
        "\n| pupils | competitions | length | answers | stored a second | answer to the "
        "ranking median | 99th percentile | lost | goal "
        "|\n|---|---|---|---|---|---|---|---|---|\n");
    for (const Summary& s : summaries)
        std::printf("| %d | %d | %d s | %lld | %.0f | %.0f ms | %.0f ms | %lld | %s%s |\n",
                    s.pupils, s.classes, s.seconds, static_cast<long long>(s.sent), s.perSecond,
                    s.median, s.p99, static_cast<long long>(s.lost), s.goal ? "met" : "not met",
                    s.asyncPupils ? " (pupils' commits not waiting for the disk)" : "");
    return 0;
}
