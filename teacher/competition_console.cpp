/*
 * Runs the class competition for the teacher's console across two threads. CompetitionConsole
 * lives on the window's thread. It owns a QThread and a CompetitionWorker moved onto it, posts its
 * requests to the worker as queued calls, and learns results only from the worker's signals.
 * onView then copies each result into m_view and the RankingModel. The worker keeps its own named
 * QPSQL connection and listens on two notice channels. It merges notices, timer ticks and requests
 * into a single queued refresh that reads the current competition, its details and its ranking.
 * logIn must come first, because post does nothing while there is no worker.
 */
#include "teacher/competition_console.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include "base/app_error.h"
#include "base/gbk.h"
#include "files/question_bank.h"
#include "files/rows.h"
#include "net/server_calls.h"
#include "teacher/competition_worker.h"

namespace numora::teacher {

namespace {

// onNotification reads these two channels differently. A notice on the first carries a class name;
// a notice on the second carries a competition id.
const QString kCompetitionChannel = QStringLiteral("numora_competition");
const QString kAnswersChannel = QStringLiteral("numora_competition_answers");

// The ranking's 断线 follows the passing time, not a notice: while a competition runs it is
// read again this often. The same tick notices a dead connection and opens a new one.
constexpr int kTickMilliseconds = 2000;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

// --- RankingModel ---

void RankingModel::setRows(const QList<net::RankingRow>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RankingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RankingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RankingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const net::RankingRow& r = m_rows[index.row()];
    // Place and Status are centred, the name is left-aligned, and the figures are right-aligned.
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
            case Place:
            case Status:
                return QVariant(Qt::AlignCenter);
            case Pupil:
                return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (role == Qt::ForegroundRole && index.column() == Status) {
        // Only Dropped, NotJoined and Finished get their own colour. Any other status keeps the
        // view's default colour.
        if (r.status == net::RankingStatus::Dropped) return QBrush(QColor(255, 0, 0));
        if (r.status == net::RankingStatus::NotJoined) return QBrush(QColor(128, 128, 128));
        if (r.status == net::RankingStatus::Finished) return QBrush(QColor(0, 128, 0));
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case Place:
            // A place of zero or less shows as a blank cell.
            return r.place > 0 ? QVariant(r.place) : QVariant(QString());
        case Pupil:
            return r.pupil;
        case Answered:
            return r.answered;
        case Correct:
            return r.correct;
        case Percent:
            return r.percent;
        case PerMinute:
            return r.perMinute;
        case Status:
            return net::rankingStatusText(r.status);
        default:
            return {};
    }
}

QVariant RankingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Kept in the order of the Column enum.
    static const char* const headers[ColumnCount] = {"名次",   "姓名",       "完成题数", "正确题数",
                                                     "正确率", "每分钟题数", "状态"};
    return section >= 0 && section < ColumnCount ? text(headers[section]) : QVariant();
}

// --- CompetitionWorker, on the competition's thread ---

CompetitionWorker::CompetitionWorker(const net::ServerSettings& settings,
                                     const QString& connectionName)
    : m_settings(settings), m_connectionName(connectionName) {}

// m_started makes a second open do nothing. The first refresh happens only if connecting works;
// otherwise the timer's tick keeps retrying every kTickMilliseconds.
void CompetitionWorker::open() {
    if (m_started) return;
    m_started = true;
    // Only registers the connection under its name. ensureOpen opens it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    net::applySettings(m_settings, db);
    // The timer is made here, after the move to the worker's thread, so it is a child of the
    // worker and fires on that thread.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CompetitionWorker::tick);
    m_timer->start(kTickMilliseconds);
    if (ensureOpen()) requestRefresh();
}

void CompetitionWorker::stop() {
    if (!m_started) return;
    // Cleared first, so that an ensureOpen reached later refuses to reconnect.
    m_started = false;
    delete m_timer;
    m_timer = nullptr;
    {
        // Scoped so that this handle is gone before removeDatabase, which expects no QSqlDatabase
        // copies of the connection to remain.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Returns true only when the connection is open and listens on both channels. It reconnects and
// subscribes again as needed, and returns false after stop.
bool CompetitionWorker::ensureOpen() {
    if (!m_started) return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        // A new connection carries none of the old connection's subscriptions.
        m_subscribed = false;
        const QString error = net::openConnection(db);
        if (!error.isEmpty()) {
            emit failed(error);
            return false;
        }
    }
    if (!m_subscribed) {
        QSqlDriver* driver = db.driver();
        // UniqueConnection keeps the slot from being connected twice when the same driver
        // subscribes again after a failure.
        connect(driver, &QSqlDriver::notification, this, &CompetitionWorker::onNotification,
                Qt::UniqueConnection);
        // Both subscriptions must succeed. If the first fails, the second is not tried.
        m_subscribed = driver->subscribeToNotification(kCompetitionChannel) &&
                       driver->subscribeToNotification(kAnswersChannel);
        if (!m_subscribed) {
            // Dropping the connection makes the next attempt start from a fresh one.
            dropConnection(net::errorText(driver->lastError(), db));
            return false;
        }
    }
    return true;
}

void CompetitionWorker::dropConnection(const QString& error) {
    // The next attempt opens a fresh connection: after a server restart or a cut network the
    // old one is dead even when the driver still calls it open.
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    m_subscribed = false;
    emit failed(error);
}

void CompetitionWorker::onNotification(const QString& name, QSqlDriver::NotificationSource,
                                       const QVariant& payload) {
    // QUuid::fromString gives a null id for text it cannot parse. The isNull check keeps such a
    // payload from matching when nothing is shown.
    if ((name == kCompetitionChannel && payload.toString() == m_class) ||
        (name == kAnswersChannel && !m_shown.isNull() &&
         QUuid::fromString(payload.toString()) == m_shown))
        requestRefresh();
}

void CompetitionWorker::tick() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        // Notices sent while the connection was down are lost: read everything again.
        if (ensureOpen()) requestRefresh();
        return;
    }
    if (m_running) {
        // While a competition runs, each tick triggers a full read.
        requestRefresh();
        return;
    }
    // Nothing to read: a statement shows that the connection, and so the listening, lives.
    QSqlQuery ping(db);
    if (!ping.exec(QStringLiteral("SELECT 1")))
        dropConnection(net::errorText(ping.lastError(), db));
}

// A new class forgets the shown competition and its running state, so the old class's competition
// is not read for the new one. The same class just gets a fresh read.
void CompetitionWorker::watch(const QString& className) {
    if (className != m_class) {
        m_class = className;
        m_shown = QUuid();
        m_running = false;
    }
    requestRefresh();
}

void CompetitionWorker::requestRefresh() {
    // Merges requests: several notices in one pass of the event loop give one read. The flag is
    // cleared before refresh, so a notice that arrives during the read queues another.
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

// Reads the current competition first. If none runs, it falls back to the last one shown, then
// reads its details and, when it still exists, its ranking.
void CompetitionWorker::refresh() {
    if (m_class.isEmpty() || !ensureOpen()) return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    CompetitionView view;
    view.className = m_class;
    net::CallStatus status = net::fetchCurrentCompetition(db, m_class, &view.current);
    // A running competition takes over from whatever was shown before.
    if (status.ok() && view.current) m_shown = view.current->id;
    if (status.ok() && !m_shown.isNull()) {
        std::optional<net::CompetitionInfo> info;
        status = net::fetchCompetitionInfo(db, m_shown, &info);
        if (status.ok() && info) {
            view.present = true;
            view.info = *info;
            status = net::fetchRanking(db, m_shown, &view.rows);
        }
    }
    if (!status.ok()) {
        // A Failed outcome counts as a broken connection and is dropped. Other outcomes are only
        // reported, and the connection is kept.
        if (status.outcome == net::CallOutcome::Failed)
            dropConnection(status.message);
        else
            emit failed(status.message);
        return;
    }
    // This flag decides whether tick reads again or only pings.
    m_running = view.present && view.info.running;
    // A timed competition past its end time still answers as current until it is closed.
    if (view.current && !m_running) view.current.reset();
    emit viewReady(view);
}

void CompetitionWorker::startCompetition(const net::CompetitionStart& settings) {
    if (!ensureOpen()) {
        emit startRefused(text("无法连接服务器。"));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QUuid id;
    const net::CallStatus status = net::startCompetition(db, settings, &id);
    if (!status.ok()) {
        // A broken connection is dropped, which emits failed, and the refusal is still reported
        // for the start itself.
        if (status.outcome == net::CallOutcome::Failed) dropConnection(status.message);
        emit startRefused(net::competitionErrorText(status));
        return;
    }
    // Shows the new competition at once, but only when it belongs to the watched class.
    if (settings.className == m_class) m_shown = id;
    emit started(id);
    requestRefresh();
}

void CompetitionWorker::endCompetition() {
    // Nothing is shown, so there is nothing to end.
    if (m_shown.isNull()) return;
    if (!ensureOpen()) return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    bool wasRunning = false;
    const net::CallStatus status = net::endCompetition(db, m_shown, &wasRunning);
    if (!status.ok()) {
        if (status.outcome == net::CallOutcome::Failed)
            dropConnection(status.message);
        else
            emit failed(net::competitionErrorText(status));
        return;
    }
    // wasRunning is the server's answer, passed on to the console; the refresh that follows brings
    // the ended state.
    emit ended(wasRunning);
    requestRefresh();
}

// --- CompetitionConsole, on the window's thread ---

CompetitionConsole::CompetitionConsole(QObject* parent) : QObject(parent) {}

CompetitionConsole::~CompetitionConsole() {
    stop();
}

void CompetitionConsole::stop() {
    if (!m_thread) return;
    // quit lets the call in progress finish. The finished signal then runs the worker's stop on
    // its own thread, and only after wait returns are the worker and thread deleted.
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
    m_worker = nullptr;
    m_thread = nullptr;
}

template <typename F>
void CompetitionConsole::post(F&& f) {
    // Without a worker the call is dropped, so end and watch before logIn have no effect.
    if (m_worker) QMetaObject::invokeMethod(m_worker, std::forward<F>(f), Qt::QueuedConnection);
}

void CompetitionConsole::logIn(const net::ServerSettings& settings) {
    stop();
    m_view = CompetitionView();
    m_ranking.setRows({});
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("numora-competition"));
    m_worker = new CompetitionWorker(
        settings,
        QStringLiteral("numora-competition-%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
    m_worker->moveToThread(m_thread);
    // Runs on the competition's thread after its event loop has ended, where the connection
    // lives.
    connect(m_thread, &QThread::finished, m_worker, &CompetitionWorker::stop, Qt::DirectConnection);
    connect(m_worker, &CompetitionWorker::viewReady, this, &CompetitionConsole::onView);
    connect(m_worker, &CompetitionWorker::started, this, &CompetitionConsole::started);
    connect(m_worker, &CompetitionWorker::startRefused, this, &CompetitionConsole::startRefused);
    connect(m_worker, &CompetitionWorker::ended, this, &CompetitionConsole::ended);
    connect(m_worker, &CompetitionWorker::failed, this, &CompetitionConsole::failed);
    m_thread->start();
    // Queued calls to the worker run in the order posted, so open comes before the watch that
    // follows.
    post([w = m_worker] { w->open(); });
    // Applies a class chosen before the log-in.
    if (!m_class.isEmpty()) post([w = m_worker, c = m_class] { w->watch(c); });
}

void CompetitionConsole::watchClass(const QString& className) {
    // For a new class the old class's view and ranking are emptied at once, before the worker
    // answers. The request is posted every time, so choosing the same class reads it again.
    if (className != m_class) {
        m_class = className;
        m_view = CompetitionView();
        m_ranking.setRows({});
        emit changed();
    }
    post([w = m_worker, className] { w->watch(className); });
}

void CompetitionConsole::start(const net::CompetitionStart& settings) {
    if (!m_worker) {
        // Before logIn there is no worker, so the refusal comes from here.
        emit startRefused(text("还没有登录服务器。"));
        return;
    }
    post([w = m_worker, settings] { w->startCompetition(settings); });
}

void CompetitionConsole::end() {
    post([w = m_worker] { w->endCompetition(); });
}

void CompetitionConsole::onView(const CompetitionView& view) {
    // A read for the class chosen before: the next one is on its way.
    if (view.className != m_class) return;
    m_view = view;
    m_ranking.setRows(view.rows);
    emit changed();
}

std::optional<double> CompetitionConsole::secondsToStart() const {
    if (!isRunning() || !m_view.current) return std::nullopt;
    // Compares the competition's times against the current UTC time; empty when nothing runs.
    return net::secondsToStart(*m_view.current, QDateTime::currentDateTimeUtc());
}

std::optional<double> CompetitionConsole::secondsLeft() const {
    // Count competitions have no time left, so only a running timed one gives a value.
    if (!isRunning() || !m_view.current || m_view.current->mode != net::DrillMode::Timed)
        return std::nullopt;
    return net::secondsLeft(*m_view.current, QDateTime::currentDateTimeUtc());
}

bool readSelfMadeBank(const QString& folder, QStringList* questions, QStringList* answers,
                      QString* error) {
    // Emptied first, so a failure never leaves a partial bank behind.
    questions->clear();
    answers->clear();
    try {
        for (const auto& [file, list] :
             {std::pair{"\\make.tm", questions}, std::pair{"\\make.da", answers}})
            for (const QByteArray& row : splitRows(readBankFile(joinPath(folder, file))))
                list->append(fromGbk(row));
    } catch (const AppError& e) {
        *error = e.message();
        return false;
    }
    // For example, 20 questions with 19 answers, or no questions at all, is refused with both
    // counts in the message.
    if (questions->isEmpty() || questions->size() != answers->size()) {
        *error = text("%1 的自制题库有 %2 道题、%3 个答案：比赛需要同样多的题和答案，至少一道。")
                     .arg(folder)
                     .arg(questions->size())
                     .arg(answers->size());
        return false;
    }
    return true;
}

QString defaultBankFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    // Only make.tm is checked when choosing the folder. A missing make.da shows up later, when
    // readSelfMadeBank reads it.
    if (QFileInfo(beside + QStringLiteral("/make.tm")).isFile()) return beside;
    return QStringLiteral("/usr/lib/numora/data");
}

}  // namespace numora::teacher
