#pragma once

// The class competition as the teacher's console sees it, without a window: starting and
// ending one, and the shown competition with its live ranking. The server work runs on a
// thread of its own with its own connection (CompetitionWorker), which listens for the
// competition's notices; nothing here waits for it.
//
//     CompetitionConsole c;
//     c.logIn(settings);          // after the console's log-in succeeded, the same settings
//     c.watchClass(name);         // the class's running competition and its ranking
//     c.start(settings);          // started, or startRefused with the text to show
//     connect(&c, &CompetitionConsole::changed, ...);   // ranking() and the state are new

#include <QAbstractTableModel>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QUuid>
#include <optional>

#include "net/competition_calls.h"
#include "net/server_settings.h"

class QThread;

namespace numora::teacher {

class CompetitionWorker;

// What the worker last read of the class's competition.
struct CompetitionView {
    QString className;
    bool present = false;  // a competition to show: the running one, or the one shown before
    net::CompetitionInfo info;
    std::optional<net::Competition> current;  // while it runs: its times by the server's clock
    QList<net::RankingRow> rows;
};

class RankingModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Place, Pupil, Answered, Correct, Percent, PerMinute, Status, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<net::RankingRow>& rows);
    const QList<net::RankingRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QList<net::RankingRow> m_rows;  // in the server's order: best first
};

class CompetitionConsole : public QObject {
    Q_OBJECT
  public:
    explicit CompetitionConsole(QObject* parent = nullptr);
    // Lets a call in progress end (at most the timeout), then closes the connection.
    ~CompetitionConsole() override;

    // Connects with the teacher's settings on the competition's thread and listens there;
    // any earlier connection is closed first.
    void logIn(const net::ServerSettings& settings);
    // The class whose competition is shown (the console's chosen class).
    void watchClass(const QString& className);
    QString watchedClass() const { return m_class; }

    // Starts a competition: started, or startRefused with the text for the user.
    void start(const net::CompetitionStart& settings);
    // Ends the shown competition now: ended, or failed.
    void end();

    bool hasCompetition() const { return m_view.present; }
    const net::CompetitionInfo& info() const { return m_view.info; }
    bool isRunning() const { return m_view.present && m_view.info.running; }
    // By the server's clock: seconds until the drill begins (negative once it has), and
    // left of a running timed competition; nullopt when that does not apply.
    std::optional<double> secondsToStart() const;
    std::optional<double> secondsLeft() const;
    RankingModel* ranking() { return &m_ranking; }

  signals:
    // The shown competition, its state or its ranking changed.
    void changed();
    void started(const QUuid& id);
    void startRefused(const QString& text);
    void ended(bool wasRunning);
    // A call failed after the log-in, and why (never the password).
    void failed(const QString& error);

  private:
    void stop();
    void onView(const numora::teacher::CompetitionView& view);
    template <typename F>
    void post(F&& f);

    QThread* m_thread = nullptr;
    CompetitionWorker* m_worker = nullptr;
    QString m_class;
    CompetitionView m_view;
    RankingModel m_ranking;
};

// The self-made bank of a folder, make.tm and make.da as the program writes them (GBK), as
// text; empty when it holds none, else why not in *error.
bool readSelfMadeBank(const QString& folder, QStringList* questions, QStringList* answers,
                      QString* error);

// The folder whose self-made bank a competition takes unless the teacher picks another: the
// data folder beside the program when it has one, else the installed program's.
QString defaultBankFolder();

}  // namespace numora::teacher

Q_DECLARE_METATYPE(numora::teacher::CompetitionView)
