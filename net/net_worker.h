#pragma once

// NetClient's other half: lives on the network thread, owns the connection there (a Qt SQL
// connection belongs to the thread that made it) and is reached only by queued calls.

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSqlDriver>
#include <QStringList>
#include <QUuid>
#include <atomic>

#include "net/competition_calls.h"
#include "net/outbox.h"
#include "net/server_calls.h"
#include "net/server_settings.h"

class QTimer;
class QSqlDatabase;

namespace numora::net {

// Answers of a competition go out at most this often, with a heartbeat between them.
constexpr int kAnswerBatchMilliseconds = 500;
constexpr int kHeartbeatMilliseconds = 2000;

class NetWorker : public QObject {
    Q_OBJECT
  public:
    NetWorker(const ServerSettings& settings, const QString& outboxFolder,
              const QString& rosterCacheFile, const QString& connectionName);
    // From the window's thread, before finish() is queued: from then on only a connection
    // that is already open is used, so a server away cannot keep a closed program alive for
    // the connect timeout.
    void beginClosing() { m_closing = true; }

  public slots:
    void start();
    void flushOutbox();
    void refreshRoster();
    void listenForDrills();
    void fetchClassTable(const QString& className);
    void fetchClasses();
    void fetchWrongQuestions(const QString& className);
    void importRoster(const QList<numora::net::RosterEntry>& entries);
    void setRetryInterval(int milliseconds);
    // Competitions of the pupils' class (net/competition_worker.cpp).
    void watchCompetitions();
    void joinCompetition(const numora::net::CompetitionPupil& pupil);
    void addCompetitionAnswer(const numora::net::CompetitionPupil& pupil,
                              const numora::net::CompetitionAnswer& answer);
    void sendCompetitionAnswers();
    // The program is closing: what waits goes out once more, then the thread ends.
    void finish();
    // On the thread's end: the connection closed and removed there.
    void stop();

  signals:
    void rosterChanged(const QStringList& pupils, bool fromServer);
    void outboxCountChanged(int waiting);
    void rejectedCountChanged(int rejected);
    void drillStored(const QUuid& id);
    void drillRejected(const QUuid& id, const QString& reason);
    void connectionChanged(bool online, const QString& error);
    void drillArrived(const QString& className);
    void classTableReady(const QString& className, const QList<numora::net::ClassTableRow>& rows);
    void classTableFailed(const QString& className, const QString& error);
    void classesReady(const QStringList& classes);
    void wrongQuestionsReady(const QString& className,
                             const QList<numora::net::WrongQuestion>& questions);
    void requestFailed(const QString& error);
    void rosterImported(int added, int existing);
    void rosterImportFailed(int line, const QString& error);
    void competitionChanged(const std::optional<numora::net::Competition>& competition);
    void competitionJoined(const QUuid& competition, const QString& refusal);

  private:
    // A pupil's answers of a competition not yet stored, kept in a file of the outbox's
    // competition/ folder from the first batch on.
    struct PendingAnswers {
        CompetitionPupil pupil;
        QList<CompetitionAnswer> answers;
        bool written = true;  // the file holds every answer of the list
    };
    static QString answersKey(const CompetitionPupil& pupil);
    QString answersFile(const QString& key) const;
    void loadAnswerFiles();
    void writeAnswersFile(PendingAnswers& pending, const QString& key);
    // Sends what waits of one pupil's answers; true when nothing of them waits any more.
    bool flushAnswersOf(const QString& key);
    void fetchCompetition();
    // The drill file of a competition drill: its answers first, then the drill, then the
    // pupil's finish. False when it must wait; *refusal set when the server refused it.
    bool submitCompetitionDrillOf(QSqlDatabase& db, const DrillSubmission& drill,
                                  SubmitResult* result);

    void tick();
    // Opens the connection when needed and listens again after a reconnect.
    bool ensureOpen();
    void dropConnection(const QString& error);
    void emitCounts();
    void onNotification(const QString& name, QSqlDriver::NotificationSource source,
                        const QVariant& payload);

    ServerSettings m_settings;
    Outbox m_outbox;
    QString m_rosterCacheFile;
    QString m_connectionName;
    QTimer* m_timer = nullptr;
    int m_retryInterval = 60 * 1000;
    bool m_listen = false;
    bool m_subscribed = false;
    bool m_started = false;
    std::atomic<bool> m_closing = false;

    bool m_watchCompetitions = false;
    bool m_competitionSubscribed = false;
    QMap<QString, PendingAnswers> m_pendingAnswers;
    std::optional<CompetitionPupil> m_drilling;  // the pupil of the running competition drill
    QTimer* m_answerTimer = nullptr;
    QElapsedTimer m_sinceSent;  // since the last batch or heartbeat reached the server
    QElapsedTimer m_sinceFailure;
};

}  // namespace numora::net
