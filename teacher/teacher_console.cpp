#include "teacher/teacher_console.h"

#include <QTimer>

namespace numora::teacher {

namespace {

// How often the network thread checks that the teacher's connection still lives, and how soon
// it connects again after a server restart or a cut network (the table is fetched again then,
// as notices sent meanwhile are lost).
constexpr int kReconnectMilliseconds = 5000;

}  // namespace

TeacherConsole::TeacherConsole(QObject* parent) : QObject(parent) {}

TeacherConsole::~TeacherConsole() = default;

void TeacherConsole::logIn(const net::ServerSettings& settings) {
    m_net.reset();
    m_loggedIn = false;
    m_online = false;
    m_fetching = false;
    m_stale = false;
    m_classes.clear();
    m_class.clear();
    m_table.clear();
    m_wrong.clear();
    m_competition.watchClass(QString());
    m_settings = settings;
    // A teacher keeps no outbox and no roster cache, and belongs to no class.
    m_settings.className.clear();
    m_net = std::make_unique<net::NetClient>(m_settings, QString(), QString());
    net::NetClient* n = m_net.get();
    connect(n, &net::NetClient::connectionChanged, this, &TeacherConsole::onConnectionChanged);
    connect(n, &net::NetClient::classesReady, this, &TeacherConsole::onClasses);
    connect(n, &net::NetClient::requestFailed, this, &TeacherConsole::onRequestFailed);
    connect(n, &net::NetClient::drillArrived, this, &TeacherConsole::onDrillArrived);
    connect(n, &net::NetClient::classTableReady, this, &TeacherConsole::onClassTable);
    connect(n, &net::NetClient::classTableFailed, this, &TeacherConsole::onClassTableFailed);
    connect(n, &net::NetClient::wrongQuestionsReady, this, &TeacherConsole::onWrongQuestions);
    connect(n, &net::NetClient::rosterImported, this, [this](int added, int existing) {
        emit rosterImported(added, existing);
        if (m_net) m_net->requestClasses();
    });
    connect(n, &net::NetClient::rosterImportFailed, this, &TeacherConsole::rosterImportFailed);
    n->setRetryInterval(kReconnectMilliseconds);
    n->start();
    // The classes prove the log-in: the name and password, and the rights of a teacher.
    n->requestClasses();
}

void TeacherConsole::onConnectionChanged(bool online, const QString& error) {
    if (!m_loggedIn) {
        if (!online) onRequestFailed(error);
        return;
    }
    if (online == m_online) return;
    m_online = online;
    emit connectionChanged(online, error);
    if (online) {
        m_net->requestClasses();
        fetchTables();
    }
}

void TeacherConsole::onRequestFailed(const QString& error) {
    if (m_loggedIn) {
        emit failed(error);
        return;
    }
    if (!m_net) return;
    // Let the thread end after the call that failed; its end waits for nothing else then.
    net::NetClient* dead = m_net.release();
    dead->disconnect(this);
    dead->deleteLater();
    emit logInFailed(error);
}

void TeacherConsole::onClasses(const QStringList& classes) {
    m_classes = classes;
    emit classesChanged(m_classes);
    if (m_loggedIn) return;
    m_loggedIn = true;
    m_online = true;
    m_net->listenForDrills();
    m_competition.logIn(m_settings);
    emit loggedIn();
}

void TeacherConsole::chooseClass(const QString& className) {
    if (className == m_class) return;
    m_class = className;
    m_table.clear();
    m_wrong.clear();
    fetchTables();
    m_competition.watchClass(className);
}

void TeacherConsole::refresh() {
    if (!m_net || !m_loggedIn) return;
    m_net->requestClasses();
    fetchTables();
    m_competition.watchClass(m_class);
}

void TeacherConsole::importRoster(const QList<net::RosterEntry>& entries) {
    if (m_net && m_loggedIn) m_net->importRoster(entries);
}

void TeacherConsole::fetchTables() {
    if (!m_net || !m_loggedIn || m_class.isEmpty()) return;
    if (m_fetching) {
        m_stale = true;
        return;
    }
    m_fetching = true;
    m_net->requestClassTable(m_class);
    m_net->requestWrongQuestions(m_class);
}

void TeacherConsole::onDrillArrived(const QString& className) {
    if (className == m_class) fetchTables();
}

void TeacherConsole::onClassTable(const QString& className, const QList<net::ClassTableRow>& rows) {
    m_fetching = false;
    if (className == m_class) {
        m_table.setRows(className, rows);
        emit tableUpdated();
    }
    if (m_stale) {
        m_stale = false;
        fetchTables();
    }
}

void TeacherConsole::onClassTableFailed(const QString&, const QString& error) {
    // After a reconnect the table is fetched again (onConnectionChanged).
    m_fetching = false;
    m_stale = false;
    emit failed(error);
}

void TeacherConsole::onWrongQuestions(const QString& className,
                                      const QList<net::WrongQuestion>& questions) {
    if (className == m_class) m_wrong.setQuestions(className, questions);
}

}  // namespace numora::teacher
