// The window of the network edition with its server away: the pupils are the class's roster
// as last cached, a finished drill is saved in the pupil's folder and waits in the account's
// outbox with all its answers, and the status bar says so; a [server] section that cannot be
// used leaves the stand-alone edition with a warning. The account's own pupil counts only
// when the roster names it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include "app/status_bar.h"
#include "base/text.h"
#include "drill/pupils.h"
#include "net/drill_submission.h"
#include "net/net_client.h"
#include "ui/ui_support.h"
#include "widgets/xp_url.h"

namespace numora {
namespace {

using Answer = PupilDialogResult::Answer;

const char* const kClass = "三年级二班";

class NetworkWindowTest : public test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        writeBank(u("make"), {"1+1="}, {"2"});
    }
    // A [server] section naming a port where nothing listens: every attempt is refused at once.
    void writeSettings(const QByteArray& server) {
        QFile conf(base.file(u("numora.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(server);
    }
    void writeUnreachableServer() {
        writeSettings(QByteArray("[server]\nhost=127.0.0.1\nport=1\nuser=numora_pupil\n"
                                 "password=secret\nsslmode=disable\nclass=") +
                      kClass + "\n");
    }
    QString accountFolder() const { return networkAccountFolder(base.path()); }
    void cacheRoster(const QStringList& pupils) {
        QDir().mkpath(accountFolder());
        QFile cache(accountFolder() + u("/roster.json"));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(QJsonDocument(QJsonObject{{u("class"), u(kClass)},
                                              {u("pupils"), QJsonArray::fromStringList(pupils)}})
                        .toJson());
    }
    QLabel* networkLabel() const { return form->ui.StatusBar1->networkLabel(); }
};

TEST_F(NetworkWindowTest, DrillOfARosterPupilWaitsInTheOutboxWhileTheServerIsAway) {
    writeUnreachableServer();
    cacheRoster({u("ann"), u("bob")});
    dialogs.pupilAnswers.push_back({Answer::Pupil, u("bob")});
    makeForm();
    ASSERT_NE(form->netClient(), nullptr);
    EXPECT_TRUE(networkLabel()->isHidden());

    logInWithCustomAmount(0, 1, u("1"));
    ASSERT_EQ(dialogs.pupilDialogs.size(), 1);
    EXPECT_EQ(dialogs.pupilDialogs.first().pupils, (QStringList{u("ann"), u("bob")}));
    EXPECT_TRUE(dialogs.pupilDialogs.first().rosterOnly) << "no 添加… and no 不记名";
    ASSERT_FALSE(form->ui.Panel1->isHidden()) << "the training screen is up";

    form->training.FlatButton3->click();
    form->training.FlatEdit2->setText(u("2"));
    form->training.FlatButton5->click();
    form->Timer1Timer();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u("\n")).toStdString();

    // Saved locally exactly as in the stand-alone edition.
    EXPECT_TRUE(QFile::exists(base.file(u("job/bob/2003-5-12-第1次.xl"))));
    // And in the outbox, whole.
    const QStringList waiting =
        QDir(accountFolder() + u("/outbox")).entryList({u("*.json")}, QDir::Files);
    ASSERT_EQ(waiting.size(), 1);
    QFile file(accountFolder() + u("/outbox/") + waiting.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<net::DrillSubmission> drill = net::drillFromJson(file.readAll());
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->id, form->session().drill().id);
    EXPECT_EQ(drill->className, u(kClass));
    EXPECT_EQ(drill->pupil, u("bob"));
    EXPECT_EQ(drill->mode, net::DrillMode::Count);
    EXPECT_EQ(drill->amount, 1);
    EXPECT_EQ(drill->answered, 1);
    EXPECT_EQ(drill->correct, 1);
    EXPECT_EQ(drill->seconds, 1);
    ASSERT_EQ(drill->answers.size(), 1) << "the start press is no answer";
    EXPECT_EQ(drill->answers[0].question, u("1+1="));
    EXPECT_EQ(drill->answers[0].typed, u("2"));
    EXPECT_TRUE(drill->answers[0].right);
    EXPECT_GE(drill->answers[0].seconds, 0.0);
    EXPECT_LT(drill->answers[0].seconds, 1.0) << "answered before the first tick";
    EXPECT_FALSE(drill->rangeTitle.endsWith(u("训练")));
    EXPECT_FALSE(drill->rangeTitle.isEmpty());

    EXPECT_FALSE(networkLabel()->isHidden());
    EXPECT_EQ(networkLabel()->text(), u("未上传：1"));
    EXPECT_EQ(networkLabel()->toolTip(), u("记录已保存在本机，网络恢复后自动上传"));
    // The account's folder is its own, though it was made open before.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(accountFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(NetworkWindowTest, LogInWithoutARosterSaysSoAndStays) {
    writeUnreachableServer();
    makeForm();
    form->controls.FlatComboBox1->setCurrentIndex(0);
    emit form->controls.FlatComboBox1->activated(0);
    form->controls.FlatComboBox2->setCurrentIndex(1);
    emit form->controls.FlatComboBox2->activated(1);
    dialogs.inputAnswers.push_back(u("1"));
    form->controls.FlatButton6->click();
    form->controls.FlatButton1->click();
    EXPECT_TRUE(dialogs.pupilDialogs.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first().text,
              u("还没有取到班级“三年级二班”的名单，请检查网络后再试。"));
    EXPECT_FALSE(form->ui.FlatPanel1->isHidden()) << "the control panel stays";
}

// An account drilling as the pupil of its login name does so in the network edition only
// when the class's roster names it; before any roster is known, no pupil is shown as chosen.
TEST_F(NetworkWindowTest, AccountsPupilOnlyWhenTheRosterNamesIt) {
    const QString login = accountLoginName();
    if (login.isEmpty() || checkPupilName(login, {}) != PupilNameError::None)
        GTEST_SKIP() << "this account's login name is no pupil name";
    struct Case {
        QStringList roster;
        QString link;
    };
    const Case cases[] = {
        {{u("ann"), login}, u("练习者：") + login},
        {{u("ann"), u("bob")}, u("选择练习者")},
        {{}, u("选择练习者")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roster.join(u(",")).toStdString());
        form.reset();
        QDir(accountFolder()).removeRecursively();
        writeSettings(QByteArray("[pupils]\ndefault=account\n[server]\nhost=127.0.0.1\nport=1\n"
                                 "user=numora_pupil\npassword=secret\nsslmode=disable\nclass=") +
                      kClass + "\n");
        if (!c.roster.isEmpty()) cacheRoster(c.roster);
        makeForm();
        EXPECT_EQ(form->ui.StatusBar1->pupilLink()->text(), c.link);
    }
    // The dialog at log-in offers the roster with nothing chosen beforehand.
    form.reset();
    cacheRoster({u("ann"), u("bob")});
    makeForm();
    logInWithCustomAmount(0, 1, u("1"));
    ASSERT_EQ(dialogs.pupilDialogs.size(), 1);
    EXPECT_TRUE(dialogs.pupilDialogs.first().selected.isEmpty());
}

TEST_F(NetworkWindowTest, UnusableServerSectionWarnsAndStaysStandAlone) {
    // No host: the warning names the key, never the password.
    writeSettings("[server]\nuser=numora_pupil\npassword=secret\nclass=x\n");
    makeForm();
    EXPECT_EQ(form->netClient(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().text.contains(u("host")));
    EXPECT_FALSE(dialogs.messages.first().text.contains(u("secret")));
}

TEST_F(NetworkWindowTest, UnreadableSettingsFileWarns) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    writeUnreachableServer();
    ASSERT_TRUE(QFile::setPermissions(base.file(u("numora.conf")), QFile::WriteOwner));
    makeForm();
    EXPECT_EQ(form->netClient(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().text.contains(u("不能读取")));
}

TEST_F(NetworkWindowTest, AnotherAccountsFolderIsNotUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another account";
    writeUnreachableServer();
    QDir().mkpath(accountFolder());
    ASSERT_EQ(::chown(QFile::encodeName(accountFolder()).constData(), 65534, 65534), 0);
    makeForm();
    EXPECT_EQ(form->netClient(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().text.contains(u("不能使用")));
}

}  // namespace
}  // namespace numora
