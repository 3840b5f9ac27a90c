/*
 * Runs the program's server traffic on a thread of its own. NetClient lives on the window's
 * thread; it owns a QThread and a NetWorker moved onto it, forwards each request as a queued call
 * and relays the worker's signals back. The worker keeps one named database connection, opened on
 * demand by ensureOpen and closed by dropConnection after a failed call, so the next call opens a
 * fresh one. One timer calls tick to retry the outbox and refresh the roster, and to ping a
 * listening connection; a second timer sends competition answers. The roster is cached in a file
 * so it can be shown while the server is away.
 */
#include "net/net_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include "base/app_error.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "net/net_worker.h"
#include "net/server_calls.h"

namespace numora::net {

namespace {

// Notification channels: drill notices are forwarded as they come, while competition notices are
// acted on only when their payload names this computer's class.
const QString kDrillChannel = QStringLiteral("numora_drill");
const QString kCompetitionChannel = QStringLiteral("numora_competition");
constexpr qint64 kRosterCacheLimit = 4 * 1024 * 1024;

// The class name is stored with the pupils, so readRosterCache ignores a cache left by another
// class. refreshRoster catches any AppError from this write.
void writeRosterCache(const QString& cacheFile, const QString& className,
                      const QStringList& pupils) {
    const QJsonObject o{{QStringLiteral("class"), className},
                        {QStringLiteral("pupils"), QJsonArray::fromStringList(pupils)}};
    writeFileAtomically(cacheFile, QJsonDocument(o).toJson(QJsonDocument::Indented));
}

}  // namespace

// Returns an empty list for no cache file, an unreadable file, a cache of another class, or one
// with no pupils. Entries that are not strings are skipped, so ["a", 3] gives just "a".
QStringList readRosterCache(const QString& cacheFile, const QString& className) {
    if (cacheFile.isEmpty()) return {};
    QByteArray bytes;
    try {
        bytes = readFileBytes(cacheFile, kRosterCacheLimit);
    } catch (const AppError&) {
        return {};
    }
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (o.value(QStringLiteral("class")).toString() != className) return {};
    QStringList pupils;
    for (const QJsonValue& v : o.value(QStringLiteral("pupils")).toArray())
        if (v.isString()) pupils.append(v.toString());
    return pupils;
}

// --- NetWorker, on the network thread ---

NetWorker::NetWorker(const ServerSettings& settings, const QString& outboxFolder,
                     const QString& rosterCacheFile, const QString& connectionName)
    : m_settings(settings),
      m_outbox(outboxFolder),
      m_rosterCacheFile(rosterCacheFile),
      m_connectionName(connectionName) {}

// Runs on the network thread, queued there by NetClient::start; a second call does nothing. The
// connection is only registered here and is opened later, in ensureOpen. Answer files are loaded
// before the answer timer's first batch can find the pending list empty.
void NetWorker::start() {
    if (m_started) return;
    m_started = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    applySettings(m_settings, db);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &NetWorker::tick);
    // The one timer runs at the retry interval; setRetryInterval restarts it at a new one.
    m_timer->start(m_retryInterval);
    m_answerTimer = new QTimer(this);
    connect(m_answerTimer, &QTimer::timeout, this, &NetWorker::sendCompetitionAnswers);
    m_answerTimer->start(kAnswerBatchMilliseconds);
    loadAnswerFiles();
    // The counts reach the window before the roster fetch, which may wait on a slow server.
    if (!m_outbox.folder().isEmpty()) emitCounts();
    refreshRoster();
    flushOutbox();
}

// Before start there is no timer, so the interval is only stored here and start uses it when it
// creates the timer.
void NetWorker::setRetryInterval(int milliseconds) {
    m_retryInterval = milliseconds;
    if (m_timer) m_timer->start(m_retryInterval);
}

// Reached through QThread::finished after the network thread's loop ended. The timers are deleted
// first, so neither can fire after the connection is removed.
void NetWorker::stop() {
    if (!m_started) return;
    m_started = false;
    delete m_timer;
    m_timer = nullptr;
    delete m_answerTimer;
    m_answerTimer = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void NetWorker::finish() {
    // A drill ended by the close button was queued for sending a moment ago; without this
    // it would wait in the outbox for the program's next start.
    flushOutbox();
    // Ending the loop raises QThread::finished, which runs stop on this thread.
    QThread::currentThread()->quit();
}

void NetWorker::tick() {
    flushOutbox();
    // A pupil's computer fetches its class's roster again: the first attempt may have found
    // the server away, and pupils join a class during the year. Not when the outbox has just
    // found the server away: that would wait for the same timeout twice.
    if (!m_rosterCacheFile.isEmpty() &&
        (m_outbox.pendingCount() == 0 || QSqlDatabase::database(m_connectionName, false).isOpen()))
        refreshRoster();
    // Only a listening connection is pinged and reopened on every tick; other work opens the
    // connection when it needs it.
    if (!m_listen) return;
    // A teacher's connection sends nothing on its own: a statement shows that it still lives.
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen()) {
        // A failed SELECT 1 means the link is dead. Dropping it lets ensureOpen, just below, try a
        // fresh connection in the same tick.
        QSqlQuery ping(db);
        if (!ping.exec(QStringLiteral("SELECT 1"))) dropConnection(errorText(ping.lastError(), db));
    }
    ensureOpen();
}

// Returns true only with an open connection and every wanted subscription in place. A closed
// connection clears both subscription flags, since a new connection starts with none. While the
// client is closing, no new connection is attempted.
bool NetWorker::ensureOpen() {
    if (!m_started) return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    bool opened = false;
    if (!db.isOpen()) {
        m_subscribed = false;
        m_competitionSubscribed = false;
        if (m_closing) return false;
        const QString error = openConnection(db);
        if (!error.isEmpty()) {
            emit connectionChanged(false, error);
            return false;
        }
        opened = true;
        emit connectionChanged(true, QString());
    }
    // A fresh connection also queues fetchCompetition. The call is queued rather than made here
    // because fetchCompetition calls ensureOpen itself.
    if (m_watchCompetitions && !m_competitionSubscribed) {
        // Qt::UniqueConnection keeps the competition and drill subscriptions from connecting
        // onNotification twice, which would deliver every notice twice.
        QSqlDriver* driver = db.driver();
        connect(driver, &QSqlDriver::notification, this, &NetWorker::onNotification,
                Qt::UniqueConnection);
        m_competitionSubscribed = driver->subscribeToNotification(kCompetitionChannel);
        if (!m_competitionSubscribed) {
            dropConnection(errorText(driver->lastError(), db));
            return false;
        }
        // A competition may have started or ended while the connection was away.
        if (opened)
            QMetaObject::invokeMethod(this, &NetWorker::fetchCompetition, Qt::QueuedConnection);
    }
    if (m_listen && !m_subscribed) {
        QSqlDriver* driver = db.driver();
        connect(driver, &QSqlDriver::notification, this, &NetWorker::onNotification,
                Qt::UniqueConnection);
        m_subscribed = driver->subscribeToNotification(kDrillChannel);
        if (!m_subscribed) {
            dropConnection(errorText(driver->lastError(), db));
            return false;
        }
    }
    return true;
}

void NetWorker::dropConnection(const QString& error) {
    // The next attempt opens a fresh connection: after a server restart or a cut network the
    // old one is dead even when the driver still calls it open.
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    // Cleared so that ensureOpen subscribes again on the next connection.
    m_subscribed = false;
    m_competitionSubscribed = false;
    emit connectionChanged(false, error);
}

void NetWorker::onNotification(const QString& name, QSqlDriver::NotificationSource,
                               const QVariant& payload) {
    if (name == kDrillChannel) emit drillArrived(payload.toString());
    // A change for another class leads to no fetch.
    if (name == kCompetitionChannel && payload.toString() == m_settings.className)
        fetchCompetition();
}

void NetWorker::emitCounts() {
    // Always, not only on a change: NetClient::submitDrill counts on the window's thread too.
    emit outboxCountChanged(m_outbox.pendingCount());
    emit rejectedCountChanged(m_outbox.rejectedCount());
}

// Sends the pending drills in the order pending() lists them. It stops at the first connection
// failure, so the rest wait for a later tick. Damaged and refused files are moved aside with
// reject and never hold up the drills behind them.
void NetWorker::flushOutbox() {
    if (!m_started || m_outbox.folder().isEmpty()) return;
    const QList<QUuid> ids = m_outbox.pending();
    if (ids.isEmpty() || !ensureOpen()) {
        emitCounts();
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    for (const QUuid& id : ids) {
        // The counts first: whoever hears of a drill sees the outbox as it now is.
        const std::optional<DrillSubmission> drill = drillFromJson(m_outbox.read(id));
        // A file whose stored id differs from the id it is listed under counts as damaged too.
        if (!drill || drill->id != id) {
            const QString reason = QStringLiteral("the outbox file is damaged");
            if (m_outbox.reject(id, reason)) {
                emitCounts();
                emit drillRejected(id, reason);
            }
            continue;
        }
        SubmitResult result;
        // An ordinary drill goes straight to submitDrill. A competition drill first has its
        // pending answers flushed, and it can end the loop.
        if (drill->competition.isNull()) {
            result = submitDrill(db, *drill);
        } else if (!submitCompetitionDrillOf(db, *drill, &result)) {
            // Its answers could not all be sent yet: the drill waits behind them.
            break;
        }
        if (result.outcome == SubmitOutcome::Stored ||
            result.outcome == SubmitOutcome::AlreadyStored) {
            m_outbox.remove(id);
            emitCounts();
            emit drillStored(id);
        } else if (result.outcome == SubmitOutcome::Refused) {
            if (m_outbox.reject(id, result.message)) {
                emitCounts();
                emit drillRejected(id, result.message);
            }
        } else {
            // Any outcome other than stored or refused is taken as a connection failure: the
            // connection is dropped and the remaining drills wait.
            dropConnection(result.message);
            break;
        }
    }
    // Also reached after a break, so the window's counts stay current either way.
    emitCounts();
}

// The cached roster is emitted first, flagged false, so names show even when the server is away;
// the fetched roster follows, flagged true.
void NetWorker::refreshRoster() {
    if (!m_started || m_settings.className.isEmpty()) return;
    if (!m_rosterCacheFile.isEmpty()) {
        const QStringList cached = readRosterCache(m_rosterCacheFile, m_settings.className);
        if (!cached.isEmpty()) emit rosterChanged(cached, false);
    }
    if (!ensureOpen()) return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QString error;
    const std::optional<QStringList> pupils = fetchRoster(db, m_settings.className, &error);
    if (!pupils) {
        dropConnection(error);
        return;
    }
    if (!m_rosterCacheFile.isEmpty()) {
        try {
            writeRosterCache(m_rosterCacheFile, m_settings.className, *pupils);
        } catch (const AppError&) {
            // Without a cache the dialog only lacks the roster while the server is away.
        }
    }
    emit rosterChanged(*pupils, true);
}

// After a connection is made, a failed fetch also drops it so the next request starts fresh. The
// caller gets either classTableReady or classTableFailed, never silence.
void NetWorker::fetchClassTable(const QString& className) {
    if (!ensureOpen()) {
        emit classTableFailed(className, QStringLiteral("cannot connect to the server"));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QString error;
    const std::optional<QList<ClassTableRow>> rows = net::fetchClassTable(db, className, &error);
    if (rows) {
        emit classTableReady(className, *rows);
        return;
    }
    dropConnection(error);
    emit classTableFailed(className, error);
}

// The same pattern as fetchClassTable: a result or requestFailed, with the connection dropped on a
// failed query.
void NetWorker::fetchClasses() {
    if (!ensureOpen()) {
        emit requestFailed(QStringLiteral("cannot connect to the server"));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QString error;
    const std::optional<QStringList> classes = net::fetchClasses(db, &error);
    if (classes) {
        emit classesReady(*classes);
        return;
    }
    dropConnection(error);
    emit requestFailed(error);
}

// A failure is reported through the shared requestFailed signal, without the class name.
void NetWorker::fetchWrongQuestions(const QString& className) {
    if (!ensureOpen()) {
        emit requestFailed(QStringLiteral("cannot connect to the server"));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QString error;
    const std::optional<QList<WrongQuestion>> questions =
        net::fetchWrongQuestions(db, className, &error);
    if (questions) {
        emit wrongQuestionsReady(className, *questions);
        return;
    }
    dropConnection(error);
    emit requestFailed(error);
}

void NetWorker::importRoster(const QList<RosterEntry>& entries) {
    if (!ensureOpen()) {
        emit rosterImportFailed(0, QStringLiteral("cannot connect to the server"));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Stays 0 unless net::importRoster names a refused row, which is how a refused row is told
    // apart from a connection fault below.
    int line = 0;
    QString error;
    const std::optional<RosterImport> imported = net::importRoster(db, entries, &line, &error);
    if (imported) {
        emit rosterImported(imported->added, imported->existing);
        return;
    }
    // A refused row leaves the connection sound; anything else may have cut it.
    if (line == 0) dropConnection(error);
    emit rosterImportFailed(line, error);
}

void NetWorker::listenForDrills() {
    // The flag is set before ensureOpen, so the drill channel is subscribed on this connection and
    // on every later one.
    m_listen = true;
    ensureOpen();
}

// --- NetClient, on the window's thread ---

NetClient::NetClient(const ServerSettings& settings, const QString& outboxFolder,
                     const QString& rosterCacheFile, QObject* parent)
    : QObject(parent), m_settings(settings), m_outboxFolder(outboxFolder) {
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("numora-net"));
    // The connection name carries this object's address in hex, so two clients in one process
    // register distinct connections.
    m_worker =
        new NetWorker(settings, outboxFolder, rosterCacheFile,
                      QStringLiteral("numora-net-%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
    // Moved before any call is queued, so every worker slot runs on the network thread.
    m_worker->moveToThread(m_thread);
    // Runs on the network thread after its event loop has ended, where the connection lives.
    connect(m_thread, &QThread::finished, m_worker, &NetWorker::stop, Qt::DirectConnection);
    // These signals are emitted on the network thread, so each reaches the window's thread as a
    // queued call.
    connect(m_worker, &NetWorker::rosterChanged, this, &NetClient::rosterChanged);
    connect(m_worker, &NetWorker::outboxCountChanged, this, &NetClient::outboxCountChanged);
    connect(m_worker, &NetWorker::rejectedCountChanged, this, &NetClient::rejectedCountChanged);
    connect(m_worker, &NetWorker::drillStored, this, &NetClient::drillStored);
    connect(m_worker, &NetWorker::drillRejected, this, &NetClient::drillRejected);
    connect(m_worker, &NetWorker::connectionChanged, this, &NetClient::connectionChanged);
    connect(m_worker, &NetWorker::drillArrived, this, &NetClient::drillArrived);
    connect(m_worker, &NetWorker::classTableReady, this, &NetClient::classTableReady);
    connect(m_worker, &NetWorker::classTableFailed, this, &NetClient::classTableFailed);
    connect(m_worker, &NetWorker::classesReady, this, &NetClient::classesReady);
    connect(m_worker, &NetWorker::wrongQuestionsReady, this, &NetClient::wrongQuestionsReady);
    connect(m_worker, &NetWorker::requestFailed, this, &NetClient::requestFailed);
    connect(m_worker, &NetWorker::rosterImported, this, &NetClient::rosterImported);
    connect(m_worker, &NetWorker::rosterImportFailed, this, &NetClient::rosterImportFailed);
    connect(m_worker, &NetWorker::competitionChanged, this, &NetClient::competitionChanged);
    connect(m_worker, &NetWorker::competitionJoined, this, &NetClient::competitionJoined);
}

void NetClient::watchCompetitions() {
    QMetaObject::invokeMethod(m_worker, &NetWorker::watchCompetitions, Qt::QueuedConnection);
}

void NetClient::joinCompetition(const CompetitionPupil& pupil) {
    // The lambda captures pupil by value, so the caller's object need not outlive the queued call.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, pupil] { w->joinCompetition(pupil); }, Qt::QueuedConnection);
}

void NetClient::addCompetitionAnswer(const CompetitionPupil& pupil,
                                     const CompetitionAnswer& answer) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, pupil, answer] { w->addCompetitionAnswer(pupil, answer); },
        Qt::QueuedConnection);
}

NetClient::~NetClient() {
    if (m_thread->isRunning()) {
        // Behind every call queued so far; bounded by the connection's own timeouts.
        m_worker->beginClosing();
        // finish is queued behind every earlier call. It flushes the outbox and ends the loop, and
        // wait returns only after stop has run, so the worker is deleted once it has stopped.
        QMetaObject::invokeMethod(m_worker, &NetWorker::finish, Qt::QueuedConnection);
        m_thread->wait();
    }
    delete m_worker;
}

void NetClient::start() {
    // A second start is ignored while the thread runs.
    if (m_thread->isRunning()) return;
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, &NetWorker::start, Qt::QueuedConnection);
}

void NetClient::submitDrill(const DrillSubmission& drill) {
    // The drill is written to the outbox here, on the window's thread, so it is on disk before the
    // network thread gets to it. Without an outbox folder nothing happens.
    if (m_outboxFolder.isEmpty()) return;
    const Outbox outbox(m_outboxFolder);
    outbox.put(drill);
    // At once, though the thread may be busy with a slow server for a while.
    emit outboxCountChanged(outbox.pendingCount());
    QMetaObject::invokeMethod(m_worker, &NetWorker::flushOutbox, Qt::QueuedConnection);
}

// Queues a flush ahead of the timer's next tick.
void NetClient::retryNow() {
    QMetaObject::invokeMethod(m_worker, &NetWorker::flushOutbox, Qt::QueuedConnection);
}

void NetClient::refreshRoster() {
    QMetaObject::invokeMethod(m_worker, &NetWorker::refreshRoster, Qt::QueuedConnection);
}

void NetClient::listenForDrills() {
    QMetaObject::invokeMethod(m_worker, &NetWorker::listenForDrills, Qt::QueuedConnection);
}

void NetClient::requestClassTable(const QString& className) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, className] { w->fetchClassTable(className); },
        Qt::QueuedConnection);
}

void NetClient::requestClasses() {
    QMetaObject::invokeMethod(m_worker, &NetWorker::fetchClasses, Qt::QueuedConnection);
}

void NetClient::requestWrongQuestions(const QString& className) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, className] { w->fetchWrongQuestions(className); },
        Qt::QueuedConnection);
}

void NetClient::importRoster(const QList<RosterEntry>& entries) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, entries] { w->importRoster(entries); }, Qt::QueuedConnection);
}

void NetClient::setRetryInterval(int milliseconds) {
    // Queued, so the worker's timer is restarted on the thread that owns it.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, milliseconds] { w->setRetryInterval(milliseconds); },
        Qt::QueuedConnection);
}

}  // namespace numora::net
