/*
 * Runs the teacher's log-in: the server fields are filled from the configured section, the typed
 * name and password are checked, and the assembled settings go to TeacherConsole::logIn while the
 * dialog waits, disabled, for the console's loggedIn or logInFailed signal. m_busy ties request
 * and answer together: logIn sets it, whichever answer comes first clears it, and answers that
 * arrive while it is clear are ignored. configuredServer chooses which numora.conf supplies the
 * offered server.
 */
#include "teacher/login_dialog.h"

#include <QPushButton>

#include "teacher/teacher_console.h"
#include "ui_login_dialog.h"
#include "widgets/flat_style.h"

namespace numora::teacher {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What a failed log-in means for the teacher, above the server's own words.
QString reasonOf(const QString& error) {
    // Matches the server's English error text by substring, in this order, and the first match
    // wins; any other text, including every failure to reach the server at all, falls through to
    // the last, generic reason.
    if (error.contains(QLatin1String("password authentication failed")) ||
        error.contains(QLatin1String("no password supplied")))
        return text("教师名或密码不对。");
    if (error.contains(QLatin1String("permission denied"))) return text("这个帐号不是教师帐号。");
    if (error.contains(QLatin1String("does not exist")))
        return text("服务器上没有这个数据库或帐号。");
    return text("无法连接服务器。");
}

}  // namespace

// The file beside the program is tried before the one in /etc, so a section there hides the
// system-wide one; a path whose server section cannot be read is skipped.
net::ServerSettings configuredServer(const QString& programFolder) {
    for (const QString& path : {programFolder + QStringLiteral("/numora.conf"),
                                QStringLiteral("/etc/numora/numora.conf")})
        if (const std::optional<net::ServerSettings> s = net::readServerSection(path)) return *s;
    return net::ServerSettings();
}

LoginDialog::LoginDialog(TeacherConsole* console, const net::ServerSettings& server,
                         QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::LoginDialog>()),
      m_console(console),
      m_server(server) {
    m_ui->setupUi(this);
    setFont(layoutFont("MS Sans Serif", 13));
    setStyleSheet(flatControlStyleSheet());
    applyLayoutFonts(this);
    m_ui->sslmodeBox->addItems({QStringLiteral("disable"), QStringLiteral("allow"),
                                QStringLiteral("prefer"), QStringLiteral("require"),
                                QStringLiteral("verify-ca"), QStringLiteral("verify-full")});
    m_ui->hostEdit->setText(server.host);
    m_ui->portSpin->setValue(server.port);
    m_ui->dbnameEdit->setText(server.dbname);
    // An sslmode from the file that is not one of the six listed values is added as an extra item,
    // so setCurrentText can still select it and it is passed on unchanged.
    if (m_ui->sslmodeBox->findText(server.sslmode) < 0) m_ui->sslmodeBox->addItem(server.sslmode);
    m_ui->sslmodeBox->setCurrentText(server.sslmode);
    m_ui->nameEdit->setFocus();
    connect(m_ui->logInButton, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(m_ui->quitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_console, &TeacherConsole::loggedIn, this, &LoginDialog::onLoggedIn);
    connect(m_console, &TeacherConsole::logInFailed, this, &LoginDialog::onFailed);
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::setBusy(bool busy) {
    m_busy = busy;
    // The quit button is left out of this list, so the teacher can still close the dialog while a
    // connection attempt is pending.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->nameEdit, m_ui->passwordEdit, m_ui->hostEdit, m_ui->portSpin, m_ui->dbnameEdit,
             m_ui->sslmodeBox, m_ui->logInButton})
        w->setEnabled(!busy);
}

void LoginDialog::logIn() {
    // A second log-in while one is pending is ignored, so only one attempt runs at a time.
    if (m_busy) return;
    const QString name = m_ui->nameEdit->text().trimmed();
    if (name.isEmpty()) {
        m_ui->errorLabel->setText(text("请输入教师名。"));
        m_ui->nameEdit->setFocus();
        return;
    }
    // The password is checked for emptiness but never trimmed, so any spaces in it are sent as
    // typed.
    if (m_ui->passwordEdit->text().isEmpty()) {
        m_ui->errorLabel->setText(text("请输入密码。"));
        m_ui->passwordEdit->setFocus();
        return;
    }
    // Built afresh from the typed fields; sslrootcert has no field and comes from the configured
    // section, while user and password are always the teacher's typed ones, not the configured
    // ones.
    net::ServerSettings s;
    s.host = m_ui->hostEdit->text().trimmed();
    s.port = m_ui->portSpin->value();
    s.dbname = m_ui->dbnameEdit->text().trimmed();
    s.sslmode = m_ui->sslmodeBox->currentText();
    s.sslrootcert = m_server.sslrootcert;
    s.user = name;
    s.password = m_ui->passwordEdit->text();
    // The error label doubles as the progress line: blue while connecting, red after a failure in
    // onFailed.
    m_ui->errorLabel->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
    m_ui->errorLabel->setText(text("正在连接服务器……"));
    setBusy(true);
    m_console->logIn(s);
}

void LoginDialog::onLoggedIn() {
    if (!m_busy) return;
    setBusy(false);
    // The typed password is cleared before the dialog closes, so the widget no longer holds it.
    m_ui->passwordEdit->clear();
    accept();
}

void LoginDialog::onFailed(const QString& error) {
    if (!m_busy) return;
    setBusy(false);
    m_ui->errorLabel->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    // The console's errors never hold the password: the network layer takes it out.
    m_ui->errorLabel->setText(text("登录失败：") + reasonOf(error) + QLatin1Char('\n') + error);
    m_ui->passwordEdit->setFocus();
    // With the password selected, typing replaces it at once.
    m_ui->passwordEdit->selectAll();
}

}  // namespace numora::teacher
