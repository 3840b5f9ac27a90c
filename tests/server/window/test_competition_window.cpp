// Two pupils' windows on one class's server take part in a class competition started with
// numora-admin: both join from their control panels, count down to the same start, see the
// same questions, and their answers reach the ranking as they happen. The teacher's end ends
// both drills as their clocks would; each window saves its record, submits the drill marked
// with the competition and is back on its control panel for the next round. Outside
// competitions, a drill ended by the close button reaches the server before the program ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

#include "app/tform1.h"
#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "net/net_client.h"
#include "server_support.h"
#include "test_support.h"
#include "ui/ui_support.h"

namespace numora {
namespace {

using servertest::runAdmin;
using servertest::scalar;

const QString kClass = QStringLiteral("三年级二班");

// A value as an INI file quotes it, so ";", "," and quotes stay part of it.
QString quoted(QString value) {
    value.replace(u("\\"), u("\\\\"));
    value.replace(u("\""), u("\\\""));
    return u("\"") + value + u("\"");
}

// One pupil's computer: a program folder with range 2's bank and numora.conf naming the
// test's server, and its window.
struct Computer {
    test::TempBase base;
    test::FakeDialogs dialogs;
    test::FakeSound sound;
    test::FakeUrlOpener urls;
    std::unique_ptr<TForm1> form;

    void build(const QString& dbname, const QString& pupil) {
        base.mkdir(u("job"));
        QByteArray q, a;
        for (int k = 1; k <= 40; ++k) {
            q += QByteArray::number(k) + "+1=\r\n";
            a += QByteArray::number(k + 1) + "\r\n";
        }
        base.write(u("data/201.tm"), q);
        base.write(u("data/201.da"), a);
        const net::ServerSettings s = servertest::pupilSettings(dbname, kClass);
        base.write(u("numora.conf"),
                   QStringLiteral("[server]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n"
                                  "password=%5\nsslmode=disable\nclass=%6\n")
                       .arg(s.host)
                       .arg(s.port)
                       .arg(s.dbname, s.user, quoted(s.password), kClass)
                       .toUtf8());
        dialogs.pupilAnswers.push_back({PupilDialogResult::Answer::Pupil, pupil});
        TForm1Services services;
        services.dialogs = &dialogs;
        services.sound = &sound;
        services.urls = &urls;
        services.programFile = base.file(u("Train"));
        services.today = [] { return QDate(2026, 12, 17); };
        services.terminate = [] {};
        form = std::make_unique<TForm1>(services);
    }
    bool drilling() const { return form->training.FlatEdit2->isEnabled(); }
    void answer(bool right) {
        const auto expected = static_cast<int>(form->session().state().ExpectedAnswer);
        form->training.FlatEdit2->setText(QString::number(right ? expected : expected + 1));
        form->training.FlatButton5->click();
    }
};

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

TEST(CompetitionWindow, TwoPupilsJoinDrillTheSameQuestionsAndAreRankedLive) {
    const QString db = u("competition_window");
    servertest::createNumoraDatabase(db);
    Computer ann, bob;
    ann.build(db, u("小明"));
    bob.build(db, u("小红"));
    ASSERT_TRUE(waitFor(
        [&] { return !ann.form->roster().isEmpty() && !bob.form->roster().isEmpty(); }, 10000));
    // One of them is on the info screen: the competition brings it back.
    bob.form->ensureHiddenScreens();
    bob.form->XP_Button1Click();

    const servertest::AdminRun started =
        runAdmin(db, {u("competition"), u("start"), u("--class"), kClass, u("--range"), u("2"),
                      u("--mode"), u("count"), u("--amount"), u("3")});
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    const QString id = started.out.trimmed();

    // Both join at once: the pupil asked, the choices set and locked, the count-down shown.
    ASSERT_TRUE(waitFor(
        [&] { return !ann.form->ui.Panel1->isHidden() && !bob.form->ui.Panel1->isHidden(); },
        3000));
    EXPECT_EQ(ann.dialogs.pupilDialogs.size(), 1);
    EXPECT_TRUE(bob.form->ui.FlatPanel5->isHidden()) << "the info screen is closed";
    EXPECT_FALSE(ann.form->controls.FlatComboBox1->isEnabled());
    EXPECT_EQ(ann.form->session().state().RangeIndex, 1);
    EXPECT_EQ(ann.form->session().state().ModeIndex, 1);
    EXPECT_FALSE(ann.form->training.FlatButton3->isEnabled()) << "no start before the count-down";
    const auto countdown = ann.form->findChild<QLabel*>(u("CompetitionCountdown"));
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->text().startsWith(u("比赛即将开始")));
    EXPECT_FALSE(ann.drilling());

    // The start press comes by itself, for both, within the same moment.
    ASSERT_TRUE(waitFor([&] { return ann.drilling() && bob.drilling(); }, 5000));
    QList<QByteArray> annQuestions, bobQuestions;
    for (int i = 0; i < 2; ++i) {
        annQuestions << ann.form->training.Label4->bytes();
        bobQuestions << bob.form->training.Label4->bytes();
        ann.answer(true);
        bob.answer(i == 0);
    }
    EXPECT_EQ(annQuestions, bobQuestions) << "the same questions in the same order";

    // Each answer reaches the ranking within a second.
    const auto stored = [&] {
        return scalar(db, u("SELECT count(*) FROM numora.competition_answers")).toInt();
    };
    ASSERT_TRUE(waitFor([&] { return stored() == 4; }, 1500)) << stored();

    // The teacher ends it: both drills end as by the clock and are saved and submitted.
    ASSERT_EQ(runAdmin(db, {u("competition"), u("end"), u("--id"), id}).exitCode, 0);
    ASSERT_TRUE(waitFor(
        [&] {
            return !ann.form->ui.FlatPanel1->isHidden() && !bob.form->ui.FlatPanel1->isHidden();
        },
        5000));
    for (Computer* c : {&ann, &bob}) {
        EXPECT_EQ(c->dialogs.systemBoxes.size(), 1) << "the ending box";
        EXPECT_TRUE(c->form->ui.Panel1->isHidden());
        EXPECT_TRUE(c->form->controls.FlatComboBox1->isEnabled()) << "free for the next round";
        EXPECT_EQ(c->form->session().state().RangeIndex, -1) << "a fresh session";
        EXPECT_TRUE(c->form->training.FlatMemo1->lines().isEmpty());
    }
    EXPECT_EQ(QDir(ann.base.file(u("job/小明"))).entryList({u("*.xl")}).size(), 1);
    EXPECT_EQ(QDir(bob.base.file(u("job/小红"))).entryList({u("*.xl")}).size(), 1);
    ASSERT_TRUE(waitFor(
        [&] {
            return scalar(db,
                          u("SELECT count(*) FROM numora.drills WHERE competition_id = $1::uuid"),
                          {id})
                       .toInt() == 2;
        },
        5000));

    // The exported ranking: 小明 2 of 2 first, 小红 1 of 2.
    const QString file = ann.base.file(u("ranking.csv"));
    ASSERT_EQ(runAdmin(db, {u("competition"), u("ranking"), u("--id"), id, file}).exitCode, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(u("1,小明,2,2,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u("2,小红,2,1,"))) << lines[2].toStdString();
}

// The server away mid-competition: the pupil drills on, the answers wait in the account's
// outbox, and all of them reach the ranking once the server is back.
TEST(CompetitionWindow, AnswersWaitInTheOutboxWhileTheServerIsAway) {
    const QString db = u("competition_outage");
    servertest::createNumoraDatabase(db);
    Computer ann;
    ann.build(db, u("小明"));
    ASSERT_TRUE(waitFor([&] { return !ann.form->roster().isEmpty(); }, 10000));
    const servertest::AdminRun started =
        runAdmin(db, {u("competition"), u("start"), u("--class"), kClass, u("--range"), u("2"),
                      u("--mode"), u("count"), u("--amount"), u("10")});
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    ASSERT_TRUE(waitFor([&] { return ann.drilling(); }, 8000));
    ann.answer(true);
    const auto stored = [&] {
        return scalar(db, u("SELECT count(*) FROM numora.competition_answers")).toInt();
    };
    ASSERT_TRUE(waitFor([&] { return stored() == 1; }, 1500));

    ASSERT_TRUE(servertest::stopServer());
    for (int i = 0; i < 3; ++i) ann.answer(i != 1);
    const QDir waiting(networkAccountFolder(ann.base.path()) + u("/outbox/competition"));
    ASSERT_TRUE(
        waitFor([&] { return waiting.entryList({u("*.json")}, QDir::Files).size() == 1; }, 3000))
        << "the answers are kept on disk while the server is away";
    EXPECT_TRUE(ann.drilling()) << "the pupil drills on";

    ASSERT_TRUE(servertest::startServer());
    ASSERT_TRUE(waitFor([&] { return stored() == 4; }, 15000)) << stored();
    EXPECT_TRUE(
        waitFor([&] { return waiting.entryList({u("*.json")}, QDir::Files).isEmpty(); }, 2000));
    EXPECT_EQ(
        scalar(db, u("SELECT count(*) FROM numora.competition_answers WHERE is_right")).toInt(), 3);
}

// A pupil takes part from one program only: a second program of the same pupil (one closed
// and started again, or another computer) is refused and back on its control panel.
TEST(CompetitionWindow, SecondProgramOfTheSamePupilIsRefused) {
    const QString db = u("competition_twice");
    servertest::createNumoraDatabase(db);
    Computer first, second;
    first.build(db, u("小明"));
    ASSERT_TRUE(waitFor([&] { return !first.form->roster().isEmpty(); }, 10000));
    const servertest::AdminRun started =
        runAdmin(db, {u("competition"), u("start"), u("--class"), kClass, u("--range"), u("2"),
                      u("--mode"), u("count"), u("--amount"), u("5")});
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    ASSERT_TRUE(waitFor([&] { return !first.form->ui.Panel1->isHidden(); }, 3000));
    ASSERT_TRUE(waitFor(
        [&] { return scalar(db, u("SELECT count(*) FROM numora.competition_joins")).toInt() == 1; },
        3000));

    second.build(db, u("小明"));
    ASSERT_TRUE(waitFor([&] { return !second.dialogs.messages.isEmpty(); }, 8000));
    EXPECT_EQ(second.dialogs.messages.first().text, u("不能再加入这场比赛。"));
    EXPECT_TRUE(second.form->ui.Panel1->isHidden()) << "back on the control panel";
    EXPECT_TRUE(second.form->controls.FlatComboBox1->isEnabled());
    EXPECT_FALSE(first.form->ui.Panel1->isHidden()) << "the first program takes part";
}

// The close button mid-drill: the record is saved and the drill queued for sending, and the
// program ends at once. The drill is on the server when the program has ended, not left in
// the outbox for the program's next start.
TEST(NetworkWindowExit, DrillEndedByTheCloseButtonIsSentBeforeTheProgramEnds) {
    const QString db = u("window_exit");
    servertest::createNumoraDatabase(db);
    const auto drills = [&] { return scalar(db, u("SELECT count(*) FROM numora.drills")).toInt(); };
    for (int round = 0; round < 3; ++round) {
        Computer ann;
        ann.build(db, u("小明"));
        ASSERT_TRUE(waitFor([&] { return !ann.form->roster().isEmpty(); }, 10000));
        ann.form->Timer1.setInterval(24 * 3600 * 1000);
        ann.form->controls.FlatComboBox1->setCurrentIndex(1);
        emit ann.form->controls.FlatComboBox1->activated(1);
        ann.form->controls.FlatComboBox2->setCurrentIndex(1);
        emit ann.form->controls.FlatComboBox2->activated(1);
        ann.dialogs.inputAnswers.push_back(u("10"));
        ann.form->controls.FlatButton6->click();
        ann.form->controls.FlatButton1->click();
        ann.form->training.FlatButton3->click();
        ASSERT_TRUE(ann.drilling());
        ann.answer(true);
        ann.answer(false);

        // The network thread is busy when the window closes: its roster query waits for a
        // lock that another session holds for a moment.
        std::atomic<bool> locked = false;
        std::thread holder([&] {
            const QString name = u("lock-holder-%1").arg(round);
            {
                QSqlDatabase sql = servertest::connect(name, db);
                QSqlQuery q(sql);
                q.exec(u("BEGIN"));
                q.exec(u("LOCK TABLE numora.pupils IN ACCESS EXCLUSIVE MODE"));
                locked = true;
                q.exec(u("SELECT pg_sleep(1.5)"));
                q.exec(u("COMMIT"));
            }
            servertest::disconnect(name);
        });
        ASSERT_TRUE(waitFor([&] { return locked.load(); }, 5000));
        ann.form->netClient()->refreshRoster();
        QTest::qWait(300);

        ann.dialogs.messageAnswers.push_back(ModalResult::Yes);  // "真得要退出吗？"
        ASSERT_TRUE(ann.form->close());
        const QDir outbox(networkAccountFolder(ann.base.path()) + u("/outbox"));
        ann.form.reset();
        holder.join();
        EXPECT_EQ(drills(), round + 1) << "round " << round;
        EXPECT_TRUE(outbox.entryList({u("*.json")}, QDir::Files).isEmpty()) << "round " << round;
    }
    EXPECT_EQ(scalar(db, u("SELECT count(*) FROM numora.answers WHERE NOT is_right")).toInt(), 3);
}

}  // namespace
}  // namespace numora
