#pragma once

// NetClient's other half: lives on the network thread, owns the connection there (a Qt SQL
// connection belongs to the thread that made it) and is reached only by queued calls.

#include <QObject>
#include <QSqlDriver>
#include <QStringList>
#include <QUuid>

#include "net/outbox.h"
#include "net/server_calls.h"
#include "net/server_settings.h"

class QTimer;
class QSqlDatabase;

namespace numora::net {

class NetWorker : public QObject {
    Q_OBJECT
  public:
    NetWorker(const ServerSettings& settings, const QString& outboxFolder,
              const QString& rosterCacheFile, const QString& connectionName);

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

  private:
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
};

}  // namespace numora::net
