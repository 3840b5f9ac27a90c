#pragma once

// The program's side of the school's server: one connection on a thread of its own.
//
// The window makes one NetClient when numora.conf has a [server] section and talks to it only
// through its functions (which never wait for the network) and its signals (queued into the
// window's thread):
//
//     const LoadedSettings loaded = loadServerSettings(baseDir + "/numora.conf");
//     if (loaded.server) {
//         const QString mine = baseDir + "/job/.net/<user id>";   // the account's own
//         net = new NetClient(*loaded.server, mine + "/outbox", mine + "/roster.json", this);
//         connect(net, &NetClient::outboxCountChanged, ...);     // "未上传：N"
//         connect(net, &NetClient::rejectedCountChanged, ...);   // "上传被服务器拒绝：N"
//         connect(net, &NetClient::rosterChanged, ...);          // the pupil dialog's list
//         net->start();          // roster, outbox sent again, then every 60 s
//     }
//     ... at the drill's end, after the local record is saved:
//     net->submitDrill(drill);   // throws AppError when the outbox file cannot be written
//
// A teacher's console uses the same class with a teacher's login and calls listenForDrills().

#include <QObject>
#include <QStringList>
#include <QUuid>

#include "net/competition_calls.h"
#include "net/drill_submission.h"
#include "net/server_calls.h"
#include "net/server_settings.h"

class QThread;

namespace numora::net {

class NetWorker;

// The roster last fetched for a class, from the cache file; empty when there is none for
// that class. Small and local: fine on the window's thread.
QStringList readRosterCache(const QString& cacheFile, const QString& className);

class NetClient : public QObject {
    Q_OBJECT
  public:
    // outboxFolder: where drills wait (job/.net/<user id>/outbox); rosterCacheFile: where the
    // class's roster is kept for when the server is away (empty: none kept).
    NetClient(const ServerSettings& settings, const QString& outboxFolder,
              const QString& rosterCacheFile, QObject* parent = nullptr);
    // Lets a call in progress end (at most the timeout), then closes the connection.
    ~NetClient() override;

    const ServerSettings& settings() const { return m_settings; }

    // Starts the thread: emits the cached roster and the outbox counts, then connects,
    // fetches the roster and sends what waits in the outbox; sends it again every 60 s.
    void start();

    // Puts the drill in the outbox (written whole before anything is sent) and asks the
    // thread to send it. Throws AppError "Cannot create file <path>" when the outbox file
    // cannot be written.
    void submitDrill(const DrillSubmission& drill);
    // Sends what waits in the outbox now.
    void retryNow();
    // Fetches the class's roster again.
    void refreshRoster();
    // Listens for new drills (a teacher's console): drillArrived for each one.
    void listenForDrills();
    // Fetches a class's rows of numora.class_table (a teacher's login): classTableReady, or
    // classTableFailed.
    void requestClassTable(const QString& className);
    // The classes of the roster (a teacher's login): classesReady, or requestFailed.
    void requestClasses();
    // numora.class_wrong_questions of a class: wrongQuestionsReady, or requestFailed.
    void requestWrongQuestions(const QString& className);
    // Adds pupils to the roster, all or none: rosterImported, or rosterImportFailed.
    void importRoster(const QList<RosterEntry>& entries);

    // A pupil's computer: hears of the class's competitions (competitionChanged at once, on
    // each start or end, and after a reconnect).
    void watchCompetitions();
    // Joins the pupil to the competition: competitionJoined.
    void joinCompetition(const CompetitionPupil& pupil);
    // An answer of the pupil's competition drill; sent with others at most every 500 ms,
    // kept in the outbox while the server is away. Never waits.
    void addCompetitionAnswer(const CompetitionPupil& pupil, const CompetitionAnswer& answer);

    // Interval of the outbox's resending, in milliseconds (tests shorten it).
    void setRetryInterval(int milliseconds);

  signals:
    // The class's roster: from the cache first (fromServer false), then from the server.
    void rosterChanged(const QStringList& pupils, bool fromServer);
    void outboxCountChanged(int waiting);
    void rejectedCountChanged(int rejected);
    void drillStored(const QUuid& id);
    void drillRejected(const QUuid& id, const QString& reason);
    // After each attempt to reach the server: online, or the reason (never the password).
    void connectionChanged(bool online, const QString& error);
    // A drill of the class was stored (LISTEN/NOTIFY), for listenForDrills().
    void drillArrived(const QString& className);
    void classTableReady(const QString& className, const QList<numora::net::ClassTableRow>& rows);
    void classTableFailed(const QString& className, const QString& error);
    void classesReady(const QStringList& classes);
    void wrongQuestionsReady(const QString& className,
                             const QList<numora::net::WrongQuestion>& questions);
    // A fetch of the classes or the wrong questions failed, and why.
    void requestFailed(const QString& error);
    void rosterImported(int added, int existing);
    // line: the roster entry's line the server refused (0: none in particular).
    void rosterImportFailed(int line, const QString& error);
    // The class's running competition, or none.
    void competitionChanged(const std::optional<numora::net::Competition>& competition);
    // refusal: empty when joined (or to be joined once the server is back), else why not.
    void competitionJoined(const QUuid& competition, const QString& refusal);

  private:
    ServerSettings m_settings;
    QString m_outboxFolder;
    QThread* m_thread = nullptr;
    NetWorker* m_worker = nullptr;
};

}  // namespace numora::net
