#pragma once

// The teacher's console without its window: the log-in, the chosen class and its two tables,
// kept fresh by the server's notices. Everything on the server runs on NetClient's thread;
// nothing here waits for it.
//
//     TeacherConsole console;
//     connect(&console, &TeacherConsole::loggedIn, ...);       // classesChanged came first
//     connect(&console, &TeacherConsole::logInFailed, ...);    // the reason, never the password
//     console.logIn(settings);                                 // with the teacher's name
//     console.chooseClass(name);      // table() and wrongQuestions() fill when the server answers

#include <QObject>
#include <QStringList>
#include <memory>

#include "net/net_client.h"
#include "teacher/class_table_model.h"
#include "teacher/competition_console.h"

namespace numora::teacher {

class TeacherConsole : public QObject {
    Q_OBJECT
  public:
    explicit TeacherConsole(QObject* parent = nullptr);
    ~TeacherConsole() override;

    // Connects with the settings (host, port, dbname, sslmode, sslrootcert, the teacher's name
    // and password) on the network thread. Any earlier connection is closed first.
    void logIn(const net::ServerSettings& settings);
    bool isLoggedIn() const { return m_loggedIn; }
    QString teacher() const { return m_loggedIn ? m_settings.user : QString(); }
    // Where the console is connected (and as whom).
    const net::ServerSettings& settings() const { return m_settings; }

    // The class whose tables are shown; fetched at once and again after every new drill.
    void chooseClass(const QString& className);
    QString currentClass() const { return m_class; }
    const QStringList& classes() const { return m_classes; }
    // Fetches the classes and the chosen class's tables again.
    void refresh();
    // Adds the pupils to the roster (all or none): rosterImported or rosterImportFailed.
    void importRoster(const QList<net::RosterEntry>& entries);

    ClassTableModel* table() { return &m_table; }
    WrongQuestionsModel* wrongQuestions() { return &m_wrong; }
    // The chosen class's competition, on a connection of its own made at the log-in.
    CompetitionConsole* competition() { return &m_competition; }

  signals:
    void loggedIn();
    void logInFailed(const QString& error);
    void classesChanged(const QStringList& classes);
    // The chosen class's table has arrived from the server.
    void tableUpdated();
    // After the log-in: the connection is lost (error) or back (empty).
    void connectionChanged(bool online, const QString& error);
    // A fetch failed after the log-in, and why.
    void failed(const QString& error);
    void rosterImported(int added, int existing);
    void rosterImportFailed(int line, const QString& error);

  private:
    void onConnectionChanged(bool online, const QString& error);
    void onClasses(const QStringList& classes);
    void onRequestFailed(const QString& error);
    void onDrillArrived(const QString& className);
    void onClassTable(const QString& className, const QList<net::ClassTableRow>& rows);
    void onClassTableFailed(const QString& className, const QString& error);
    void onWrongQuestions(const QString& className, const QList<net::WrongQuestion>& questions);
    void fetchTables();

    std::unique_ptr<net::NetClient> m_net;
    net::ServerSettings m_settings;
    bool m_loggedIn = false;
    bool m_online = false;
    QStringList m_classes;
    QString m_class;
    // One fetch of the class table at a time: notices that come meanwhile (a room of pupils
    // ending together) ask for one more fetch after it, not one each.
    bool m_fetching = false;
    bool m_stale = false;
    ClassTableModel m_table;
    WrongQuestionsModel m_wrong;
    CompetitionConsole m_competition;
};

}  // namespace numora::teacher
