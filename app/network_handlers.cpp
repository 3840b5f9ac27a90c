// The network edition on the window's side: with a [server] section in numora.conf, the
// pupils are the class's roster and every finished drill, once saved in job/ as ever, goes
// to the school's server through the outbox. The window only hands work to the network
// thread and hears back through queued signals; it never waits for the server.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "app/status_bar.h"
#include "app/tform1.h"
#include "base/app_error.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "drill/pupils.h"
#include "net/net_client.h"
#include "net/server_settings.h"

namespace numora {

QString networkAccountFolder(const QString& baseDir) {
    // By user id: a login name could be anything, a number names one account only.
    return jobFolder(baseDir) + QStringLiteral("/.net/") + QString::number(::geteuid());
}

void TForm1::setUpNetwork() {
    const QString settingsFile = BaseDir + u("/numora.conf");
    // Holding the pupils' password, the installed file is readable by the group users only:
    // an account outside it would silently drill as the stand-alone edition.
    const QFileInfo settingsInfo(settingsFile);
    if (settingsInfo.isFile() && !settingsInfo.isReadable()) {
        dialogs().messageDlg(
            u("设置文件“") + settingsFile +
                u("”不能读取，训练记录只保存在本机。请管理员把这个账户加入 users 组。"),
            MsgKind::Warning, mbOK, mbOK, mbOK);
        return;
    }
    const net::LoadedSettings loaded = net::loadServerSettings(settingsFile);
    if (!loaded.error.isEmpty()) {
        dialogs().messageDlg(
            u("numora.conf 的网络设置有误：") + loaded.error + u("\n训练记录只保存在本机。"),
            MsgKind::Warning, mbOK, mbOK, mbOK);
        return;
    }
    if (!loaded.server) return;

    // The outbox and the roster's cache are the account's own, in a folder of its own that
    // nobody else can read or plant drills in.
    const QString folder = networkAccountFolder(BaseDir);
    try {
        QDir().mkpath(QFileInfo(folder).path());
        preparePupilFolder(folder, folder);
        // Ours and no link (checked just now); closed to others if it was made open before.
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    } catch (const AppError&) {
        dialogs().messageDlg(u("网络版的文件夹“") + folder +
                                 u("”不能使用（属于另一个账户或无法建立），训练记录只保存在本机。"),
                             MsgKind::Warning, mbOK, mbOK, mbOK);
        return;
    }
    const QString rosterCache = folder + QStringLiteral("/roster.json");
    m_net =
        new net::NetClient(*loaded.server, folder + QStringLiteral("/outbox"), rosterCache, this);
    m_roster = net::readRosterCache(rosterCache, loaded.server->className);
    connect(m_net, &net::NetClient::rosterChanged, this, [this](const QStringList& pupils, bool) {
        m_roster = pupils;
        // Not mid-drill: the drill's pupil was settled at its log-in.
        if (ui.FlatPanel1->isHidden()) return;
        if (!m_roster.isEmpty()) m_pupils.keepOnlyAmong(m_roster);
        showPupil();
    });
    connect(m_net, &net::NetClient::outboxCountChanged, this, [this](int waiting) {
        m_waitingDrills = waiting;
        showNetworkStatus();
    });
    connect(m_net, &net::NetClient::rejectedCountChanged, this, [this](int rejected) {
        m_rejectedDrills = rejected;
        showNetworkStatus();
    });
    m_net->start();
    setUpCompetitions();
}

void TForm1::wireSession() {
    m_session->setPupilStep([this] { return pupilStepAtLogIn(); });
    if (!m_net) return;
    m_session->setFinishedHook([this](const FinishedDrill& drill) { submitDrill(drill); });
    m_session->setAnswerHook([this](int number, const AnsweredQuestion& answer) {
        sendCompetitionAnswer(number, answer);
    });
}

void TForm1::showNetworkStatus() {
    QStringList parts;
    QString hint;
    if (m_waitingDrills > 0) {
        parts << u("未上传：") + QString::number(m_waitingDrills);
        hint = u("记录已保存在本机，网络恢复后自动上传");
    }
    if (m_rejectedDrills > 0) {
        parts << u("上传被服务器拒绝：") + QString::number(m_rejectedDrills);
        if (hint.isEmpty()) hint = u("记录已保存在本机，请老师查看服务器拒绝的原因");
    }
    ui.StatusBar1->setNetworkText(parts.join(QStringLiteral("  ")), hint);
}

void TForm1::submitDrill(const FinishedDrill& drill) {
    const std::optional<QString>& pupil = m_pupils.pupil();
    if (!m_net || !pupil) return;
    net::DrillSubmission s = net::submissionOf(drill, m_net->settings().className, *pupil);
    if (m_competitionPupil) {
        s.competition = m_competitionPupil->competition;
        s.joinToken = m_competitionPupil->token;
        s.pupil = m_competitionPupil->pupil;
    }
    try {
        m_net->submitDrill(s);
    } catch (const AppError& e) {
        // The record itself is saved; only the way to the server is blocked.
        dialogs().errorBox(errorBoxText(e.message()));
    }
}

std::optional<QString> TForm1::rosterPupilAtLogIn() {
    if (m_roster.isEmpty()) {
        m_net->refreshRoster();
        dialogs().messageDlg(
            u("还没有取到班级“") + m_net->settings().className + u("”的名单，请检查网络后再试。"),
            MsgKind::Warning, mbOK, mbOK, mbOK);
        return std::nullopt;
    }
    const std::optional<QString>& pupil = m_pupils.pupil();
    if (!pupil || !m_roster.contains(*pupil)) {
        if (!askPupil() || !m_pupils.pupil()) return std::nullopt;
    }
    return m_pupils.pupil();
}

}  // namespace numora
