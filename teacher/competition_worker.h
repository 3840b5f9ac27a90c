#pragma once

// CompetitionConsole's other half: lives on the competition's thread, owns the connection
// there (a Qt SQL connection belongs to the thread that made it), listens on the competition
// channels and is reached only by queued calls.

#include <QObject>
#include <QSqlDriver>
#include <QUuid>

#include "net/competition_calls.h"
#include "net/server_settings.h"
#include "teacher/competition_console.h"

class QTimer;

namespace numora::teacher {

class CompetitionWorker : public QObject {
    Q_OBJECT
  public:
    CompetitionWorker(const net::ServerSettings& settings, const QString& connectionName);

    void open();
    void watch(const QString& className);
    void startCompetition(const net::CompetitionStart& settings);
    void endCompetition();
    // On the thread's end: the connection closed and removed there.
    void stop();

  signals:
    void viewReady(const numora::teacher::CompetitionView& view);
    void started(const QUuid& id);
    void startRefused(const QString& text);
    void ended(bool wasRunning);
    void failed(const QString& error);

  private:
    bool ensureOpen();
    void dropConnection(const QString& error);
    void onNotification(const QString& name, QSqlDriver::NotificationSource source,
                        const QVariant& payload);
    void tick();
    // Reads the competition and its ranking once soon: notices that come while a read runs
    // (a class answering together) make one more read after it, not one each.
    void requestRefresh();
    void refresh();

    net::ServerSettings m_settings;
    QString m_connectionName;
    QTimer* m_timer = nullptr;
    bool m_started = false;
    bool m_subscribed = false;
    bool m_refreshQueued = false;
    QString m_class;
    QUuid m_shown;  // the competition shown: the class's running one, or the one that ran last
    bool m_running = false;
};

}  // namespace numora::teacher
