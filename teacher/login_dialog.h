#pragma once

// The teacher's log-in: name and password typed, the server from numora.conf or typed. The
// dialog stays responsive while the network thread connects, and shows why a log-in failed
// (never the password). The password is kept nowhere but in the connection's settings.

#include <QDialog>
#include <memory>

#include "net/server_settings.h"

namespace Ui {
class LoginDialog;
}

namespace numora::teacher {

class TeacherConsole;

class LoginDialog : public QDialog {
    Q_OBJECT
  public:
    // server: the [server] section found, whose host, port, dbname, sslmode and sslrootcert
    // are offered (its user and password are the pupils' and are not used).
    LoginDialog(TeacherConsole* console, const net::ServerSettings& server,
                QWidget* parent = nullptr);
    ~LoginDialog() override;

    Ui::LoginDialog* ui() { return m_ui.get(); }

  private:
    void logIn();
    void onLoggedIn();
    void onFailed(const QString& error);
    void setBusy(bool busy);

    std::unique_ptr<Ui::LoginDialog> m_ui;
    TeacherConsole* m_console;
    net::ServerSettings m_server;
    bool m_busy = false;
};

// The [server] section of numora.conf beside the program, else of /etc/numora/numora.conf;
// the defaults when neither has one.
net::ServerSettings configuredServer(const QString& programFolder);

}  // namespace numora::teacher
