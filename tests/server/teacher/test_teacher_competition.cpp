// The console's class competition against the real server: started from the form with the
// self-made bank, a second start refused in a message box, the end after a confirmation with
// the final ranking kept, the live ranking following a pupil's answers within a second, the
// running competition found again by a console opened later, and the ranking's export.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "base/gbk.h"
#include "files/regular_file.h"
#include "net/competition_calls.h"
#include "platform/dialogs.h"
#include "server_support.h"
#include "teacher/competition_panel.h"
#include "teacher/teacher_console.h"
#include "teacher/teacher_window.h"
#include "ui_competition_panel.h"

using namespace numora;
using namespace numora::servertest;

namespace {

const QString kDb = QStringLiteral("t_teacher_competition");
const QString kTeacher = QStringLiteral("teacher_tc");
const QString kTeacherPassword = QStringLiteral("tc-pw;1");

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The save dialog's answer, and what it was offered; no other dialog is expected.
class SaveOnlyDialogs : public Dialogs {
  public:
    QString answer;
    SaveDialogState offered;

    void errorBox(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    ModalResult messageDlg(const QString&, MsgKind, int, MsgButton, MsgButton) override {
        return ModalResult::None;
    }
    ModalResult systemInfoYesNo(const QString&, const QString&) override {
        return ModalResult::None;
    }
    QString inputBox(const QString&, const QString&, const QString& text) override { return text; }
    bool openFile(OpenDialogState&) override { return false; }
    PupilDialogResult choosePupil(const PupilDialogState&) override { return {}; }
    bool saveFile(SaveDialogState& state) override {
        offered = state;
        state.fileName = answer;
        return true;
    }
};

// Answers the next message box the window opens, by the button with the given text (the
// default button when empty), and keeps its text.
class MessageBoxAnswer : public QObject {
  public:
    explicit MessageBoxAnswer(const QString& button = QString()) : m_button(button) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            m_timer.stop();
            QAbstractButton* b = box->defaultButton();
            for (QAbstractButton* candidate : box->buttons())
                if (!m_button.isEmpty() && candidate->text() == m_button) b = candidate;
            if (b)
                b->click();
            else
                box->close();
        });
        m_timer.start();
    }
    bool waitForBox(int milliseconds = 15000) {
        return QTest::qWaitFor([this] { return !text.isEmpty(); }, milliseconds);
    }
    QString text;

  private:
    QString m_button;
    QTimer m_timer;
};

class TeacherCompetitionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        createNumoraDatabase(kDb);
        const AdminRun add = runAdmin(kDb, {QStringLiteral("add-teacher"), kTeacher},
                                      kTeacherPassword.toUtf8() + '\n');
        ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    }

    void SetUp() override {
        m_pupil =
            connect(QStringLiteral("pupil"), kDb, QStringLiteral("numora_pupil"), pupilPassword());
        m_teacher = connect(QStringLiteral("teacher"), kDb, kTeacher, kTeacherPassword);
    }
    void TearDown() override {
        m_pupil = QSqlDatabase();
        m_teacher = QSqlDatabase();
        disconnect(QStringLiteral("pupil"));
        disconnect(QStringLiteral("teacher"));
    }

    // A class of the test's own, so that its competitions meet no other test's.
    static void makeClass(const QString& className, const QStringList& pupils) {
        for (const QString& p : pupils)
            ASSERT_TRUE(scalar(kDb, QStringLiteral("SELECT numora.add_pupil(?, ?)"), {className, p})
                            .isValid());
    }

    static void logInAndChoose(teacher::TeacherConsole& console, const QString& className) {
        net::ServerSettings s = pupilSettings(kDb, QString());
        s.user = kTeacher;
        s.password = kTeacherPassword;
        QSignalSpy in(&console, &teacher::TeacherConsole::loggedIn);
        console.logIn(s);
        ASSERT_TRUE(in.wait(15000));
        console.chooseClass(className);
    }

    static bool waitUntil(const std::function<bool()>& done, int milliseconds = 15000) {
        return QTest::qWaitFor(done, milliseconds);
    }

    // The ranking's row of a pupil as "place|answered|correct|status".
    static std::string rowOf(teacher::RankingModel* m, const QString& pupil) {
        using C = teacher::RankingModel;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, C::Pupil).data().toString() == pupil)
                return QStringList{m->index(r, C::Place).data().toString(),
                                   m->index(r, C::Answered).data().toString(),
                                   m->index(r, C::Correct).data().toString(),
                                   m->index(r, C::Status).data().toString()}
                    .join(QLatin1Char('|'))
                    .toStdString();
        return "missing";
    }

    net::CompetitionPupil join(const QUuid& id, const QString& className, const QString& pupil) {
        const net::CompetitionPupil p{id, className, pupil, QUuid::createUuid()};
        const net::CallStatus status = net::joinCompetition(m_pupil, p);
        EXPECT_TRUE(status.ok()) << status.message.toStdString();
        return p;
    }

    // A batch of answers from seq first on, '1' right and '0' wrong, a second apart.
    void answer(const net::CompetitionPupil& p, int first, const char* rights) {
        QList<net::CompetitionAnswer> list;
        for (int i = 0; rights[i] != '\0'; ++i)
            list.append({first + i, QStringLiteral("%1+1=").arg(first + i),
                         rights[i] == '1' ? QString::number(first + i + 1) : QStringLiteral("0"),
                         rights[i] == '1', 1.0 + first + i});
        const net::CallStatus status = net::submitCompetitionAnswers(m_pupil, p, list);
        ASSERT_TRUE(status.ok()) << status.message.toStdString();
    }

    QSqlDatabase m_pupil;
    QSqlDatabase m_teacher;
};

}  // namespace

TEST_F(TeacherCompetitionTest, StartedFromTheFormWithTheSelfMadeBankRefusedTwiceEndedOnce) {
    const QString cls = u("六年级一班");
    makeClass(cls, {u("甲"), u("乙")});
    // The self-made bank as the program writes it: GBK, CR LF.
    QTemporaryDir data;
    const QStringList questions = {u("3×4="), u("12÷3="), QStringLiteral("7+8=")};
    const QStringList answers = {QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("15")};
    for (const auto& [name, rows] :
         {std::pair{"make.tm", questions}, std::pair{"make.da", answers}}) {
        QFile f(data.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGbk(rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    teacher::TeacherConsole console;
    ASSERT_NO_FATAL_FAILURE(logInAndChoose(console, cls));
    SaveOnlyDialogs dialogs;
    teacher::TeacherWindow window(&console, &dialogs);
    teacher::CompetitionPanel* panel = window.competitionPanel();
    Ui::CompetitionPanel* form = panel->ui();
    form->rangeBox->setCurrentIndex(0);  // 1、自制题库
    EXPECT_TRUE(form->bankRow->isVisibleTo(panel));
    form->bankEdit->setText(data.path());
    form->modeBox->setCurrentIndex(1);  // 计题
    EXPECT_EQ(form->amountBox->itemText(5), QStringLiteral("1000"));
    form->amountBox->setEditText(QStringLiteral("25"));

    teacher::CompetitionConsole* competition = console.competition();
    QSignalSpy started(competition, &teacher::CompetitionConsole::started);
    form->startButton->click();
    ASSERT_TRUE(started.wait(15000));
    const QUuid id = started.first().at(0).value<QUuid>();
    const QString idText = id.toString(QUuid::WithoutBraces);
    // The drill began a while ago, so that the answers below fall before the teacher's end.
    ASSERT_TRUE(exec(kDb, QStringLiteral("UPDATE numora.competitions SET starts_at = now() - "
                                         "interval '100 seconds' WHERE id = '%1'")
                              .arg(idText)));
    // The server holds the bank's rows as text, and the form's settings.
    EXPECT_EQ(
        scalar(kDb,
               QStringLiteral("SELECT concat_ws('|', range_number, range_title, mode, amount, "
                              "array_to_string(bank_questions, ','), "
                              "array_to_string(bank_answers, ',')) "
                              "FROM numora.competitions WHERE id = ?::uuid"),
               {idText})
            .toString(),
        u("1|1、自制题库|count|25|3×4=,12÷3=,7+8=|12,4,15"));
    // The console shows it running, the roster not joined yet.
    ASSERT_TRUE(waitUntil([&] { return competition->isRunning(); }));
    EXPECT_EQ(rowOf(competition->ranking(), u("甲")), u("|0|0|未加入").toStdString());
    EXPECT_TRUE(form->endButton->isEnabled());

    // A second start for the class: the server's refusal, in a message box.
    {
        MessageBoxAnswer box;
        form->startButton->click();
        ASSERT_TRUE(box.waitForBox());
        EXPECT_EQ(box.text, u("这个班级的比赛还在进行。"));
    }
    EXPECT_EQ(scalar(kDb,
                     QStringLiteral("SELECT count(*) FROM numora.competitions c JOIN "
                                    "numora.classes k ON k.id = c.class_id WHERE k.name = ?"),
                     {cls})
                  .toInt(),
              1);
    EXPECT_TRUE(form->startButton->isEnabled());

    // The end asks first: "继续比赛" leaves it running, "结束比赛" ends it.
    const auto p = join(id, cls, u("甲"));
    ASSERT_NO_FATAL_FAILURE(answer(p, 1, "10"));
    ASSERT_TRUE(waitUntil([&] {
        return rowOf(competition->ranking(), u("甲")) == "1|2|1|" + u("比赛中").toStdString();
    }));
    {
        MessageBoxAnswer box(u("继续比赛"));
        panel->endCompetition();
        EXPECT_FALSE(box.text.isEmpty());
    }
    QTest::qWait(300);
    EXPECT_TRUE(scalar(kDb,
                       QStringLiteral("SELECT ended_at IS NULL FROM numora.competitions "
                                      "WHERE id = ?::uuid"),
                       {idText})
                    .toBool());
    QSignalSpy ended(competition, &teacher::CompetitionConsole::ended);
    {
        MessageBoxAnswer box(u("结束比赛"));
        panel->endCompetition();
    }
    ASSERT_TRUE(ended.wait(15000));
    EXPECT_TRUE(ended.first().at(0).toBool());
    ASSERT_TRUE(waitUntil([&] { return !competition->isRunning(); }));
    // The final ranking stays.
    EXPECT_TRUE(competition->hasCompetition());
    EXPECT_EQ(rowOf(competition->ranking(), u("甲")), u("1|2|1|未完成").toStdString());
    EXPECT_EQ(panel->timeText(), u("比赛已结束"));
    EXPECT_FALSE(form->endButton->isEnabled());
    EXPECT_TRUE(form->exportButton->isEnabled());
}

TEST_F(TeacherCompetitionTest, RankingFollowsEachBatchWithinASecond) {
    const QString cls = u("六年级二班");
    makeClass(cls, {u("甲"), u("乙"), u("丙")});
    teacher::TeacherConsole console;
    ASSERT_NO_FATAL_FAILURE(logInAndChoose(console, cls));
    teacher::CompetitionConsole* competition = console.competition();
    QSignalSpy started(competition, &teacher::CompetitionConsole::started);
    net::CompetitionStart s;
    s.className = cls;
    s.rangeNumber = 2;
    s.rangeTitle = net::competitionRangeTitle(2);
    s.mode = net::DrillMode::Timed;
    s.amount = 120;
    competition->start(s);
    ASSERT_TRUE(started.wait(15000));
    const QUuid id = started.first().at(0).value<QUuid>();
    ASSERT_TRUE(waitUntil([&] { return competition->isRunning(); }));
    // The count-down runs to the server's end: 3 s of count-down, then 120 s.
    ASSERT_TRUE(competition->secondsLeft().has_value());
    EXPECT_GT(*competition->secondsLeft(), 110);
    EXPECT_LE(*competition->secondsLeft(), 123.5);

    const auto jia = join(id, cls, u("甲"));
    const auto yi = join(id, cls, u("乙"));
    struct Step {
        const net::CompetitionPupil* pupil;
        int first;
        const char* rights;
        const char* expected;  // the pupil's row, then the other one's
        const net::CompetitionPupil* other;
        const char* otherExpected;
    };
    const Step steps[] = {
        {&jia, 1, "110", "1|3|2|比赛中", &yi, "2|0|0|比赛中"},
        // 乙 passes 甲 with more right answers.
        {&yi, 1, "1111", "1|4|4|比赛中", &jia, "2|3|2|比赛中"},
        // 甲 draws level on right answers, but 乙 got there sooner and keeps the lead.
        {&jia, 4, "11", "2|5|4|比赛中", &yi, "1|4|4|比赛中"},
    };
    for (const Step& step : steps) {
        ASSERT_NO_FATAL_FAILURE(answer(*step.pupil, step.first, step.rights));
        // The batch has committed; from now on, one second at most.
        QElapsedTimer clock;
        clock.start();
        const std::string want = u(step.expected).toStdString();
        while (rowOf(competition->ranking(), step.pupil->pupil) != want && clock.elapsed() < 1000)
            QTest::qWait(5);
        EXPECT_EQ(rowOf(competition->ranking(), step.pupil->pupil), want)
            << "after " << clock.elapsed() << " ms";
        EXPECT_EQ(rowOf(competition->ranking(), step.other->pupil),
                  u(step.otherExpected).toStdString());
    }
    EXPECT_EQ(rowOf(competition->ranking(), u("丙")), u("|0|0|未加入").toStdString());

    // Nothing heard from 甲 for 5 s: 断线, though no notice says so.
    ASSERT_TRUE(waitUntil(
        [&] { return rowOf(competition->ranking(), u("甲")) == u("2|5|4|断线").toStdString(); },
        9000));
    ASSERT_TRUE(net::endCompetition(m_teacher, id).ok());
}

TEST_F(TeacherCompetitionTest, ReopenedConsoleShowsTheRunningCompetitionAndExportsItsRanking) {
    const QString cls = u("六年级三班");
    makeClass(cls, {u("甲"), u("乙"), u("=丙")});
    QUuid id;
    {
        teacher::TeacherConsole console;
        ASSERT_NO_FATAL_FAILURE(logInAndChoose(console, cls));
        QSignalSpy started(console.competition(), &teacher::CompetitionConsole::started);
        net::CompetitionStart s;
        s.className = cls;
        s.rangeNumber = 7;
        s.rangeTitle = net::competitionRangeTitle(7);
        s.mode = net::DrillMode::Count;
        s.amount = 10;
        console.competition()->start(s);
        ASSERT_TRUE(started.wait(15000));
        id = started.first().at(0).value<QUuid>();
    }
    const auto jia = join(id, cls, u("甲"));
    ASSERT_NO_FATAL_FAILURE(answer(jia, 1, "101"));
    const auto bing = join(id, cls, u("=丙"));
    ASSERT_NO_FATAL_FAILURE(answer(bing, 1, "1"));

    // A console opened later, first on another class, then on this one.
    teacher::TeacherConsole console;
    ASSERT_NO_FATAL_FAILURE(logInAndChoose(console, u("六年级二班")));
    teacher::CompetitionConsole* competition = console.competition();
    console.chooseClass(cls);
    ASSERT_TRUE(waitUntil(
        [&] { return competition->isRunning() && competition->ranking()->rowCount() == 3; }));
    EXPECT_EQ(competition->info().id, id);
    EXPECT_EQ(competition->info().rangeTitle, u("7、表内乘除法"));
    EXPECT_FALSE(competition->secondsLeft().has_value());  // a count competition has no end time
    // Place, answered and right as the pupils left them (their state depends on the time since).
    EXPECT_EQ(rowOf(competition->ranking(), u("甲")).substr(0, 6), "1|3|2|");
    EXPECT_EQ(rowOf(competition->ranking(), u("=丙")).substr(0, 6), "2|1|1|");

    // The export writes the server's ranking, in the console's save dialog.
    SaveOnlyDialogs dialogs;
    QTemporaryDir dir;
    dialogs.answer = dir.filePath(u("比赛排名.csv"));
    teacher::TeacherWindow window(&console, &dialogs);
    window.exportRanking();
    EXPECT_EQ(dialogs.offered.initialDir, teacher::TeacherWindow::exportFolder());
    EXPECT_EQ(dialogs.offered.fileName, u("比赛排名.csv"));
    QList<net::RankingRow> rows;
    ASSERT_TRUE(net::fetchRanking(m_teacher, id, &rows).ok());
    const QByteArray expected = net::rankingCsv(rows);
    EXPECT_EQ(readFileBytes(dialogs.answer).toStdString(), expected.toStdString());
    // =丙 is kept as text, as in the class table.
    EXPECT_TRUE(expected.contains("'=") || expected.contains("\"'="));
    ASSERT_TRUE(net::endCompetition(m_teacher, id).ok());
}
