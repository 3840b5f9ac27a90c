// The drill clock, the ending of a drill, the saved record and the exit and end buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

#include "app/window_frame.h"
#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_state.h"
#include "ui/ui_support.h"
#include "widgets/flat_style.h"
#include "widgets/xp_button.h"

namespace numora::test {
namespace {

// Mode values passed to logInWithCustomAmount. In timed mode the amount is seconds ("60" runs
// sixty ticks); in fixed mode it is a question count.
constexpr int kTimed = 0;
constexpr int kFixed = 1;

// The record of a drill started on 2003-5-12, the first of that day.
const char* const kRecord = "job/2003-5-12-第1次.xl";

class DrillClock : public FormTest {
  protected:
    // Range 2's bank: row k is "k×2=" with the answer 2k.
    void SetUp() override {
        FormTest::SetUp();
        QList<QByteArray> questions, answers;
        // Builds the bank whose row k is "k×2=" with answer 2k. The GBK conversion keeps the ×
        // sign as the drill reads it.
        for (int k = 0; k < 10; ++k) {
            questions << QByteArray::number(k) + gbk("×2=");
            answers << QByteArray::number(2 * k);
        }
        writeBank(QStringLiteral("201"), questions, answers);
    }

    // Logged in with the mode and a custom amount; the clock ticks only by tick().
    void logIn(int mode, const QString& amount) {
        makeForm();
        logInWithCustomAmount(1, mode, amount);
    }
    void startDrill(int mode, const QString& amount) {
        logIn(mode, amount);
        form->training.FlatButton3->click();
        // A fatal failure here only returns from startDrill; the calling test keeps running, and
        // its later checks then fail.
        ASSERT_TRUE(form->Timer1.isActive());
    }
    void answer(const QString& text) {
        form->training.FlatEdit2->setText(text);
        form->training.FlatButton5->click();
    }
    // The right answer of the question on screen, or one more.
    void answer(bool right) {
        // A wrong answer is always expected+1, so it can never match. For 3×2= the right text is
        // "6" and the wrong one "7".
        const int expected = static_cast<int>(state().ExpectedAnswer);
        answer(QString::number(right ? expected : expected + 1));
    }
    void tick(int times = 1) {
        // Each call runs the timer handler exactly once, so the elapsed seconds equal the ticks
        // given; ten rounds of tick(3) reach 30.
        for (int i = 0; i < times; ++i) form->guarded([this] { form->Timer1Timer(); });
    }
    void endButton() { form->training.FlatButton4->click(); }

    QStringList lines() const {
        QStringList out;
        // The memo keeps its rows as GBK bytes; they are decoded here so tests compare readable
        // text.
        for (const QByteArray& line : form->training.FlatMemo1->lines()) out << fromGbk(line);
        return out;
    }
    // Every line followed by CR LF, in GBK.
    static QByteArray fileOf(const QStringList& lines) {
        QByteArray out;
        // CR LF follows every line, the last included, to match the saved record byte for byte.
        for (const QString& line : lines) out += toGbk(line) + "\r\n";
        return out;
    }
    QByteArray savedRecord() const { return base.read(u(kRecord)); }
    // A second record for the same day would mean one drill was saved twice.
    bool secondRecordWritten() const { return base.exists(u("job/2003-5-12-第2次.xl")); }

    // Leaving loses the record, so No is the default and the escape answer.
    static void expectUnsavedQuestion(const FakeDialogs::Message& m) {
        EXPECT_EQ(m.text, u("训练记录没有保存，仍要退出吗？"));
        EXPECT_EQ(m.kind, MsgKind::Warning);
        EXPECT_EQ(m.buttons, mbYes | mbNo);
        EXPECT_EQ(m.defaultButton, mbNo);
        EXPECT_EQ(m.escapeButton, mbNo);
    }

    void expectEndedOnScreen() {
        // An ended drill hides the answer box and stops the timer. It leaves the end button usable
        // for exiting and keeps the record memo visible.
        EXPECT_TRUE(form->training.FlatEdit2->isHidden());
        EXPECT_FALSE(form->Timer1.isActive());
        EXPECT_TRUE(form->training.FlatButton4->isEnabled());
        EXPECT_FALSE(form->training.FlatMemo1->isHidden());
    }
};

TEST_F(DrillClock, FixedCountDrillOfTenEndsAtTheFirstTickAfterTheTenthAnswer) {
    startDrill(kFixed, QStringLiteral("10"));
    // Rows posed: 0 2 6 1 4 4 8 2 3 3.
    const QStringList typed = {"0", "4", "13", "2", "8", "8", "16", "4", "6", "7"};
    for (int i = 0; i < 10; ++i) {
        // Three ticks before each answer make Label17 read 3, 6, … 30 seconds.
        tick(3);
        EXPECT_EQ(form->training.Label17->text(), QString::number(3 * (i + 1)) + u("秒"));
        answer(typed[i]);
    }
    // With no questions left the timer still runs: a fixed-count drill ends only at the next tick.
    EXPECT_EQ(form->training.Label16->text(), u("0道"));
    EXPECT_TRUE(form->Timer1.isActive());
    EXPECT_TRUE(dialogs.systemBoxes.isEmpty());

    // This 31st tick ends the drill, which is why the summary reports 31 seconds.
    tick();
    expectEndedOnScreen();
    ASSERT_EQ(dialogs.systemBoxes.size(), 1);
    EXPECT_EQ(dialogs.systemBoxes[0].text, u("训练结束！"));
    EXPECT_EQ(dialogs.systemBoxes[0].caption, u("提示!"));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // The clock's ending shows the end box but does not end the program.
    EXPECT_EQ(terminations, 0);

    const char* const expected =
        "第1题    0×2=0    √\r\n"
        "第2题    2×2=4    √\r\n"
        "第3题    6×2=13    ×\r\n"
        "第4题    1×2=2    √\r\n"
        "第5题    4×2=8    √\r\n"
        "第6题    4×2=8    √\r\n"
        "第7题    8×2=16    √\r\n"
        "第8题    2×2=4    √\r\n"
        "第9题    3×2=6    √\r\n"
        "第10题    3×2=7    ×\r\n"
        "训练题数为：10道\r\n"
        "完成时间为：31秒\r\n"
        "正确题数为：8道\r\n";
    EXPECT_EQ(savedRecord(), gbk(expected));
    EXPECT_EQ(fileOf(lines()), gbk(expected));
}

TEST_F(DrillClock, TimedDrillCountsDownAndEndsAtItsTime) {
    startDrill(kTimed, QStringLiteral("60"));
    answer(true);
    // In timed mode Label16 counts down: 60 − 30 = 30 seconds left.
    tick(30);
    EXPECT_EQ(form->training.Label16->text(), u("30秒"));
    answer(false);
    answer(true);
    // 59 ticks leave 1 second, and no record is written before the time runs out.
    tick(29);
    EXPECT_EQ(form->training.Label16->text(), u("1秒"));
    EXPECT_TRUE(dialogs.systemBoxes.isEmpty());
    EXPECT_FALSE(base.exists(u(kRecord)));

    tick();
    EXPECT_EQ(form->training.Label16->text(), u("0秒"));
    expectEndedOnScreen();
    EXPECT_EQ(dialogs.systemBoxes.size(), 1);
    // The wrong answer shows as 5, one more than the expected 4. Three answers were made and two
    // were right.
    const QStringList expected = {u("第1题    0×2=0    √"),  u("第2题    2×2=5    ×"),
                                  u("第3题    6×2=12    √"), u("训练时间为：60秒"),
                                  u("完成题数为：3道"),      u("正确题数为：2道")};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(savedRecord(), fileOf(expected));

    // A tick already on its way when the drill ended changes nothing.
    tick();
    // TimedElapsed stays at 60, so the handler ignores ticks once the drill has ended.
    EXPECT_EQ(state().TimedElapsed, 60);
    EXPECT_EQ(form->training.Label16->text(), u("0秒"));
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(dialogs.systemBoxes.size(), 1);
    EXPECT_FALSE(secondRecordWritten());
}

TEST_F(DrillClock, EndingEarlyAsksAndOnYesFinishesSavesAndEnds) {
    struct Case {
        int mode;
        QStringList summary;
    };
    // Five answers (three right) in forty seconds.
    const Case cases[] = {
        {kFixed, {u("训练题数为：10道"), u("完成时间为：40秒"), u("正确题数为：3道")}},
        {kTimed, {u("训练时间为：60秒"), u("完成题数为：5道"), u("正确题数为：3道")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts from no record, no terminations and empty dialog logs; startDrill then
        // builds a fresh form.
        QFile::remove(base.file(u(kRecord)));
        terminations = 0;
        dialogs = FakeDialogs{};
        // The amounts are large enough that neither mode can end by itself within the five
        // answers.
        startDrill(c.mode, c.mode == kFixed ? u("10") : u("60"));
        for (bool right : {true, false, true, false, true}) {
            tick(8);
            answer(right);
        }
        // While the drill runs, the memo holds one line ahead of the answer rows (six in all after
        // five answers). The finished record leaves that line out, so it is dropped here.
        const QStringList answered = lines().mid(1);

        // Anything but Yes keeps the drill going.
        endButton();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, u("训练还没有结束，真得要退出吗？"));
        EXPECT_EQ(dialogs.messages[0].kind, MsgKind::Warning);
        EXPECT_EQ(dialogs.messages[0].buttons, mbYes | mbNo);
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(form->Timer1.isActive());
        EXPECT_EQ(lines().size(), 6);
        EXPECT_FALSE(base.exists(u(kRecord)));

        dialogs.messageAnswers.push_back(ModalResult::Yes);
        endButton();
        // Yes finishes the record, saves it and ends the program at once, with no end box because
        // the clock did not end the drill.
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(lines(), answered + c.summary);
        EXPECT_EQ(savedRecord(), fileOf(answered + c.summary));
        EXPECT_TRUE(dialogs.systemBoxes.isEmpty());
        EXPECT_TRUE(dialogs.errors.isEmpty());
    }
}

TEST_F(DrillClock, ExitWhenNoDrillIsRunningEndsAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> before;
        // A function picks the button, because the form it belongs to is only created by the
        // case's before step.
        XpButton* (*button)(TForm1&);
    };
    const Case cases[] = {
        {"before log-in", [this] { makeForm(); }, [](TForm1& f) { return f.controls.FlatButton2; }},
        {"logged in, not started", [this] { logIn(kFixed, u("10")); },
         [](TForm1& f) { return f.training.FlatButton4; }},
        {"after the clock ended it",
         [this] {
             startDrill(kTimed, u("2"));
             tick(2);
             // The clock's ending saved a record; removing it lets the empty-folder check prove
             // that the exit writes nothing more.
             QFile::remove(base.file(u(kRecord)));
         },
         [](TForm1& f) { return f.training.FlatButton4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminations = 0;
        dialogs = FakeDialogs{};
        c.before();
        // Snapshot of the memo, to show that the exit leaves it as it was.
        const Rows record = form->training.FlatMemo1->lines();
        c.button(*form)->click();
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_EQ(form->training.FlatMemo1->lines(), record);
        EXPECT_TRUE(QDir(base.file(u("job"))).isEmpty());
    }
}

TEST_F(DrillClock, ClockEndingTheDrillWhileTheExitQuestionIsOpenEndsItOnce) {
    // Three seconds with two ticks leaves one. The tick run inside the question is the one that
    // ends the drill.
    startDrill(kTimed, QStringLiteral("3"));
    answer(true);
    tick(2);
    // While the exit question is open, the clock ends the drill (end box, save). The later Yes
    // must then not finish or save again.
    dialogs.whileMessageOpen = [this] { tick(); };
    dialogs.messageAnswers.push_back(ModalResult::Yes);
    endButton();

    const QStringList expected = {u("第1题    0×2=0    √"), u("训练时间为：3秒"),
                                  u("完成题数为：1道"), u("正确题数为：1道")};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(savedRecord(), fileOf(expected));
    // One record, one question and one end box: the drill ended only once.
    EXPECT_FALSE(secondRecordWritten());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.systemBoxes.size(), 1);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(DrillClock, FailedSaveAtTheClocksEndingLeavesTheDrillEndedAndIsRetriedOnExit) {
    // Two answers use up a two-question drill; removing the job folder makes the coming save fail.
    startDrill(kFixed, QStringLiteral("2"));
    answer(true);
    answer(false);
    ASSERT_TRUE(QDir(base.file(u("job"))).removeRecursively());

    // Only one tick has run, so the failed record reports 1 second. The drill still ends on
    // screen, with the error naming the path.
    tick();
    EXPECT_EQ(dialogs.errors,
              QStringList{u("Cannot create file ") + base.file(u(kRecord)) + u(".")});
    expectEndedOnScreen();
    const QStringList expected = {u("第1题    0×2=0    √"), u("第2题    2×2=5    ×"),
                                  u("训练题数为：2道"), u("完成时间为：1秒"), u("正确题数为：1道")};
    EXPECT_EQ(lines(), expected);

    // Neither a late tick nor a retry that fails again touches the record; the retry asks
    // whether to leave without it, and the default No keeps the program.
    tick();
    endButton();
    EXPECT_EQ(dialogs.errors.size(), 2);
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectUnsavedQuestion(dialogs.messages[0]);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(lines(), expected);

    // With the folder back, the retry succeeds and the program ends without asking, and no new
    // error appears.
    base.mkdir(u("job"));
    endButton();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(savedRecord(), fileOf(expected));
    EXPECT_EQ(dialogs.errors.size(), 2);
}

TEST_F(DrillClock, FailedSaveOnExitKeepsTheProgramAndTheRecordUntilASaveSucceeds) {
    // Two right answers four ticks apart give a completion time of 4 seconds.
    startDrill(kFixed, QStringLiteral("10"));
    answer(true);
    tick(4);
    answer(true);
    ASSERT_TRUE(QDir(base.file(u("job"))).removeRecursively());

    dialogs.messageAnswers.push_back(ModalResult::Yes);
    // Yes ends the drill early, but the save fails: the program stays and asks the unsaved
    // question, which the default No declines.
    endButton();
    EXPECT_EQ(dialogs.errors,
              QStringList{u("Cannot create file ") + base.file(u(kRecord)) + u(".")});
    EXPECT_EQ(terminations, 0);
    expectEndedOnScreen();
    const QStringList expected = {u("第1题    0×2=0    √"), u("第2题    2×2=4    √"),
                                  u("训练题数为：10道"), u("完成时间为：4秒"),
                                  u("正确题数为：2道")};
    EXPECT_EQ(lines(), expected);

    ASSERT_EQ(dialogs.messages.size(), 2);
    expectUnsavedQuestion(dialogs.messages[1]);

    tick();
    endButton();  // still no folder
    // The retry's failure adds the second error, along with another unsaved question.
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(lines(), expected);

    base.mkdir(u("job"));
    endButton();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(savedRecord(), fileOf(expected));
    EXPECT_FALSE(secondRecordWritten());
    // Only the first press asked whether to end the drill; each failed save asked once.
    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(dialogs.messages[0].text, u("训练还没有结束，真得要退出吗？"));
    expectUnsavedQuestion(dialogs.messages[2]);
    EXPECT_TRUE(dialogs.systemBoxes.isEmpty());
}

// ---------------------------------------------------------------- closing the window

// The three ways out of a running drill: the end button, the frame's close button and the
// system's close command (the window manager's, Alt+F4).
struct WayOut {
    const char* name;
    std::function<void(TForm1&)> take;
};

// close() stands for the system's close command; the other two press the program's own buttons.
const WayOut kWaysOut[] = {
    {"end button", [](TForm1& f) { f.training.FlatButton4->click(); }},
    {"frame's close button", [](TForm1& f) { f.XP_Form1->closeButton()->click(); }},
    {"close command", [](TForm1& f) { f.close(); }},
};

TEST_F(DrillClock, EveryWayOutOfARunningDrillAsksAndDoesWhatTheAnswerSays) {
    for (const WayOut& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        QFile::remove(base.file(u(kRecord)));
        terminations = 0;
        dialogs = FakeDialogs{};
        startDrill(kFixed, u("10"));
        form->show();
        // The window must be active, otherwise the focus checks below cannot hold.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        tick(5);
        answer(true);

        // No: the drill goes on, the answer box has the focus the button's press took.
        form->training.FlatButton4->setFocus();
        way.take(*form);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, u("训练还没有结束，真得要退出吗？"));
        EXPECT_EQ(dialogs.messages[0].kind, MsgKind::Warning);
        EXPECT_EQ(dialogs.messages[0].buttons, mbYes | mbNo);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(form->Timer1.isActive());
        EXPECT_TRUE(form->training.FlatEdit2->hasFocus());
        // The leading line plus one answer row.
        EXPECT_EQ(lines().size(), 2);
        EXPECT_FALSE(base.exists(u(kRecord)));
        answer(true);
        const QStringList answered = lines().mid(1);

        // Yes: finished, saved and ended.
        dialogs.messageAnswers.push_back(ModalResult::Yes);
        way.take(*form);
        const QStringList expected =
            answered +
            QStringList{u("训练题数为：10道"), u("完成时间为：5秒"), u("正确题数为：2道")};
        EXPECT_EQ(lines(), expected);
        EXPECT_EQ(savedRecord(), fileOf(expected));
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(dialogs.errors.isEmpty());

        // Ending the program closes the window; that close asks nothing and saves nothing.
        EXPECT_TRUE(form->close());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(dialogs.messages.size(), 2);
        EXPECT_EQ(terminations, 1);
        EXPECT_FALSE(secondRecordWritten());
    }
}

TEST_F(DrillClock, CloseOutsideARunningDrillClosesAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"before log-in", [this] { makeForm(); }},
        {"logged in, not started", [this] { logIn(kTimed, u("60")); }},
        {"after the clock ended it",
         [this] {
             startDrill(kTimed, u("2"));
             tick(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(base.file(u(kRecord)));
        terminations = 0;
        dialogs = FakeDialogs{};
        c.before();
        // Removed again after before(), because the third case's clock ending writes a record. The
        // empty folder then shows that closing writes none.
        QFile::remove(base.file(u(kRecord)));
        form->show();
        form->XP_Form1->closeButton()->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_TRUE(QDir(base.file(u("job"))).isEmpty()) << "a saved record is not written again";
    }
}

TEST_F(DrillClock, CloseAfterAFailedSaveAsksWhetherToLeaveWithoutTheRecord) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave without it" : "stay, mend, end again");
        terminations = 0;
        dialogs = FakeDialogs{};
        // Makes sure the job folder exists, so the drill can start in each pass before the folder
        // is removed.
        base.mkdir(u("job"));
        startDrill(kFixed, u("1"));
        answer(true);
        form->show();
        // Removed after the drill has begun, so only the clock's save fails.
        ASSERT_TRUE(QDir(base.file(u("job"))).removeRecursively());
        tick();
        ASSERT_EQ(dialogs.errors.size(), 1);
        const QStringList expected = {u("第1题    0×2=0    √"), u("训练题数为：1道"),
                                      u("完成时间为：1秒"), u("正确题数为：1道")};

        // Yes is queued only when leaving; otherwise the default No keeps the window open.
        if (leave) dialogs.messageAnswers.push_back(ModalResult::Yes);
        form->XP_Form1->closeButton()->click();
        EXPECT_EQ(dialogs.errors.size(), 2) << "the save is tried again and its error shown";
        ASSERT_EQ(dialogs.messages.size(), 1);
        expectUnsavedQuestion(dialogs.messages[0]);
        EXPECT_EQ(lines(), expected);
        if (leave) {
            EXPECT_EQ(terminations, 1);
            EXPECT_FALSE(form->isVisible());
            continue;
        }
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->training.FlatMemo1->isVisible()) << "the record stays on screen";

        base.mkdir(u("job"));
        // Once the folder is mended, the end button saves and ends without asking again.
        endButton();
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(savedRecord(), fileOf(expected));
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.errors.size(), 2);
        // Clears the record so the next pass's save starts from nothing.
        QFile::remove(base.file(u(kRecord)));
    }
}

TEST_F(DrillClock, CloseWhileTheEndQuestionIsOpenIsRefused) {
    startDrill(kTimed, u("60"));
    answer(true);
    form->show();
    // Starts true, so a close attempt that never runs cannot pass as refused.
    bool closedMeanwhile = true;
    dialogs.whileMessageOpen = [&] { closedMeanwhile = form->close(); };
    dialogs.messageAnswers.push_back(ModalResult::Yes);
    endButton();

    EXPECT_FALSE(closedMeanwhile);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The refused close does not stop the Yes: the drill finishes, saves once and ends.
    EXPECT_EQ(terminations, 1);
    const QStringList expected = {u("第1题    0×2=0    √"), u("训练时间为：60秒"),
                                  u("完成题数为：1道"), u("正确题数为：1道")};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(savedRecord(), fileOf(expected));
    EXPECT_FALSE(secondRecordWritten());
}

}  // namespace
}  // namespace numora::test
