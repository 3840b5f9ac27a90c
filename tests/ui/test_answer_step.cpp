// The answer step: the start press, judging, sounds, record lines, counters, the next
// question and the keys of the answer box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>

#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_state.h"
#include "ui/ui_support.h"
#include "widgets/answer_edit.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

// Mode indices passed to logInWithCustomAmount; in the fixed mode Label16 shows what is left of
// the amount, in the timed mode Label17 shows what is done.
constexpr int kTimed = 0;
constexpr int kFixed = 1;

class AnswerStep : public FormTest {
  protected:
    // Range 2's bank with rows "<k>+0=" whose answer is k, so a question names its own row.
    void writeCountingBank(int rows) {
        QList<QByteArray> questions, answers;
        for (int k = 0; k < rows; ++k) {
            questions << QByteArray::number(k) + "+0=";
            answers << QByteArray::number(k);
        }
        writeBank(QStringLiteral("201"), questions, answers);
    }

    // A fresh window logged in to range 2 with the mode and a custom amount; the clock only
    // ticks when a test calls tick().
    void begin(int mode, const QString& amount) {
        // Resets the fakes before a new form is made, so a test that calls begin once per case in
        // a loop starts each case with no errors, sounds or beeps recorded.
        dialogs = FakeDialogs{};
        sound = FakeSound{};
        makeForm();
        logInWithCustomAmount(1, mode, amount);
        // A visible Panel1 shows the login got through before any test goes on.
        ASSERT_FALSE(form->ui.Panel1->isHidden());
    }
    void start() { form->training.FlatButton3->click(); }
    void answer(const QString& text) {
        form->training.FlatEdit2->setText(text);
        form->training.FlatButton5->click();
    }
    void tick() {
        // Calls the timer's handler directly, so a test decides when each tick happens and the
        // real Timer1 plays no part.
        form->guarded([this] { form->Timer1Timer(); });
    }
    QStringList lines() const {
        QStringList out;
        // The record holds GBK bytes; decoding lets the tests compare with readable strings.
        for (const QByteArray& line : form->training.FlatMemo1->lines()) out << fromGbk(line);
        return out;
    }
    QString question() const { return fromGbk(form->training.Label4->bytes()); }
    QString soundFile(const char* name) const {
        // The exact path the fake sound records for a file, so expected and opened lists compare
        // as whole strings.
        return base.path() + u("/sound/") + u(name) + u(".wav");
    }
};

TEST_F(AnswerStep, StartPressOpensTheDrillWithAWrongAnswerNumberedZero) {
    writeCountingBank(100);
    for (int mode : {kTimed, kFixed}) {
        SCOPED_TRACE(mode);
        begin(mode, QStringLiteral("60"));
        start();
        EXPECT_TRUE(dialogs.errors.isEmpty());
        // The start press judges what the box held before the drill against the placeholder
        // question and records it as wrong answer number 0.
        EXPECT_EQ(lines(), QStringList{u("第0题    题目999999999999    ×")});
        EXPECT_EQ(sound.opened, QStringList{soundFile("c0")});
        EXPECT_EQ(sound.plays, 1);
        if (mode == kTimed) {
            EXPECT_EQ(state().TimedDone, 0);
            EXPECT_EQ(form->training.Label17->text(), u("0道"));
        } else {
            EXPECT_EQ(state().CountDone, 0);
            EXPECT_EQ(form->training.Label16->text(), u("60道"));
        }
        EXPECT_EQ(state().TimedCorrect + state().CountCorrect, 0);
        EXPECT_EQ(form->training.Label18->text(), u("0道"));
        EXPECT_TRUE(form->training.FlatEdit2->isEnabled());
        EXPECT_TRUE(form->training.FlatEdit2->text().isEmpty());
        EXPECT_FALSE(form->training.FlatButton3->isEnabled());
        EXPECT_TRUE(form->Timer1.isActive());
        // With a counting bank the posed row and its answer are the same number, so 3+0= means row
        // 3 and an expected answer of 3.
        EXPECT_EQ(question(), u("3+0="));
        EXPECT_EQ(state().ExpectedAnswer, 3.0L);
    }
}

TEST_F(AnswerStep, QuestionsFollowTheGeneratorWhateverTheAnswers) {
    writeCountingBank(100);
    struct Run {
        const char* name;
        bool answerRight;
        QStringList sounds;
    };
    // Each step draws the sound's digit, then the row.
    const Run runs[] = {{"all right", true, {"c0", "z1", "z0", "z0"}},
                        {"all wrong", false, {"c0", "c1", "c0", "c0"}}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        begin(kFixed, QStringLiteral("10"));
        start();
        QStringList posed{question()};
        for (int i = 0; i < 3; ++i) {
            // The wrong run adds 1 to the expected answer, which changes each judgement but not
            // the draws, so both runs pose 3, 20, 67 and 16.
            const int expected = static_cast<int>(state().ExpectedAnswer);
            answer(QString::number(run.answerRight ? expected : expected + 1));
            posed << question();
        }
        EXPECT_EQ(posed, (QStringList{u("3+0="), u("20+0="), u("67+0="), u("16+0=")}));
        QStringList expectedSounds;
        for (const QString& name : run.sounds)
            expectedSounds << soundFile(name.toLatin1().constData());
        // c0 comes from the start press; after that each right answer opens a z file and each
        // wrong one a c file, the digit drawn before the row.
        EXPECT_EQ(sound.opened, expectedSounds);
        EXPECT_EQ(sound.plays, 4);
        EXPECT_EQ(state().CountCorrect, run.answerRight ? 3 : 0);
    }
}

TEST_F(AnswerStep, EachAnswerIsCountedRecordedAndShown) {
    writeCountingBank(100);
    struct Case {
        int mode;
        QString doneLabel;  // after the two answers
        // A pointer to member picks the mode's counter label, Label17 or Label16, from the same
        // TrainingScreen.
        QLabel* Ui::TrainingScreen::*doneLabelMember;
    };
    // Fixed count shows what is left: amount 10 less two answers gives 8; timed shows the 2 done.
    const Case cases[] = {{kTimed, u("2道"), &Ui::TrainingScreen::Label17},
                          {kFixed, u("8道"), &Ui::TrainingScreen::Label16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        begin(c.mode, QStringLiteral("10"));
        start();
        answer(QStringLiteral("3"));
        answer(QStringLiteral("21"));
        EXPECT_EQ(lines(), (QStringList{u("第0题    题目999999999999    ×"),
                                        u("第1题    3+0=3    √"), u("第2题    20+0=21    ×")}));
        EXPECT_EQ((form->training.*c.doneLabelMember)->text(), c.doneLabel);
        EXPECT_EQ(form->training.Label18->text(), u("1道"));
        EXPECT_EQ(c.mode == kTimed ? state().TimedDone : state().CountDone, 2);
        EXPECT_EQ(c.mode == kTimed ? state().TimedCorrect : state().CountCorrect, 1);
        EXPECT_EQ(state().GivenAnswer, 21.0L);
        EXPECT_TRUE(form->training.FlatEdit2->text().isEmpty());
    }
}

TEST_F(AnswerStep, AnswersAreComparedAsExactNumbers) {
    struct Case {
        const char* answerRow;
        const char* typed;
        const char* recorded;
        bool right;
    };
    const Case cases[] = {
        {"7", "7", "7", true},
        {"7", "7.0", "7", true},
        {"7", "07", "7", true},
        {"7", "+7", "7", true},
        {"7", " 7 ", "7", true},
        {"7", "7.01", "7.01", false},
        {"7", "-7", "-7", false},
        {"0.50", "0.5", "0.5", true},
        {"0.50", ".5", "0.5", true},
        {"0.50", "0.05", "0.05", false},
        {"-3", "-3", "-3", true},
        // Equal as a double, different as the extended number both sides are held in.
        {"0.1", "0.10000000000000001", "0.1", false},
        {"0.1", "0.1", "0.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answerRow) + " <- '" + c.typed + "'");
        // A bank of one row poses it every time.
        writeBank(QStringLiteral("201"), {gbk("题")}, {c.answerRow});
        begin(kFixed, QStringLiteral("10"));
        start();
        answer(QString::fromLatin1(c.typed));
        answer(QString::fromLatin1(c.typed));
        EXPECT_TRUE(dialogs.errors.isEmpty());
        // The record keeps the typed value in a canonical form, so typed 07 and +7 both record 7,
        // and .5 records 0.5.
        const QString line = u("题    题") + u(c.recorded) + (c.right ? u("    √") : u("    ×"));
        // mid(1) drops the start press's line, which every case shares.
        EXPECT_EQ(lines().mid(1), (QStringList{u("第1") + line, u("第2") + line}));
        EXPECT_EQ(state().CountCorrect, c.right ? 2 : 0);
        EXPECT_EQ(question(), u("题"));
    }
}

TEST_F(AnswerStep, EmptyBoxDuringTheDrillDoesNothing) {
    writeCountingBank(100);
    begin(kTimed, QStringLiteral("60"));
    start();
    answer(QStringLiteral("3"));
    // An unchanged seed afterwards proves the empty answer drew neither a sound digit nor a row.
    const uint32_t seed = randomSeed();
    const QStringList before = lines();

    answer(QString());
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(state().TimedDone, 1);
    // Two sounds: the start press's and the first answer's; the empty box adds none.
    EXPECT_EQ(sound.opened.size(), 2);
    EXPECT_EQ(randomSeed(), seed);
    EXPECT_EQ(question(), u("20+0="));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(AnswerStep, AnswerThatIsNoNumberIsReportedAndChangesNothing) {
    writeCountingBank(100);
    begin(kTimed, QStringLiteral("60"));
    start();
    const uint32_t seed = randomSeed();
    for (const char* typed : {"1-", "-", ".", "1.2.3", "1 2"}) {
        SCOPED_TRACE(typed);
        // Cleared per case, so each case must give exactly one message.
        dialogs.errors.clear();
        answer(QString::fromLatin1(typed));
        EXPECT_EQ(dialogs.errors,
                  QStringList{u("'") + u(typed) + u("' is not a valid floating point value.")});
        // The bad text stays in the box for the user to correct.
        EXPECT_EQ(form->training.FlatEdit2->text(), QString::fromLatin1(typed));
        EXPECT_EQ(lines().size(), 1);
        EXPECT_EQ(state().TimedDone, 0);
        EXPECT_EQ(sound.opened.size(), 1);
        EXPECT_EQ(randomSeed(), seed);
        EXPECT_EQ(question(), u("3+0="));
    }
}

TEST_F(AnswerStep, NoStepOnceTheAmountIsUsedUp) {
    writeCountingBank(100);
    // Fixed count: two answers; timed: two ticks.
    for (int mode : {kFixed, kTimed}) {
        SCOPED_TRACE(mode);
        begin(mode, QStringLiteral("2"));
        start();
        if (mode == kFixed) {
            answer(QStringLiteral("3"));
            answer(QStringLiteral("20"));
        } else {
            // In the timed mode the amount runs out with ticks rather than answers, so TimedDone
            // stays 0.
            tick();
            tick();
        }
        const Rows record = form->training.FlatMemo1->lines();
        const uint32_t seed = randomSeed();
        // 67 would answer the next row, but once the amount is used up the press changes neither
        // the record, the box nor the seed.
        answer(QStringLiteral("67"));
        EXPECT_EQ(form->training.FlatMemo1->lines(), record);
        EXPECT_EQ(form->training.FlatEdit2->text(), QStringLiteral("67"));
        EXPECT_EQ(randomSeed(), seed);
        EXPECT_EQ(mode == kFixed ? state().CountDone : state().TimedDone, mode == kFixed ? 2 : 0);
    }
}

TEST_F(AnswerStep, AmountZeroCannotStartTimedButEndsAFixedCountDrillAtTheFirstTick) {
    writeCountingBank(100);

    // A timed drill of 0 does not start: no record line, the box stays disabled, the start button
    // stays enabled, no clock and no sound, yet no error either.
    begin(kTimed, QStringLiteral("0"));
    start();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(form->training.FlatEdit2->isEnabled());
    EXPECT_TRUE(form->training.FlatButton3->isEnabled());
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_TRUE(sound.opened.isEmpty());

    // A fixed-count drill of 0 does start, with 0 left and the clock running.
    begin(kFixed, QStringLiteral("0"));
    start();
    EXPECT_EQ(state().CountDone, 0);
    EXPECT_EQ(form->training.Label16->text(), u("0道"));
    EXPECT_TRUE(form->Timer1.isActive());
    answer(QStringLiteral("3"));  // nothing more can be answered
    EXPECT_EQ(lines().size(), 1);
    // The first tick ends the drill: the record is replaced by three summary lines, the box is
    // hidden, the clock stops and one system box is shown.
    tick();
    EXPECT_EQ(lines(),
              (QStringList{u("训练题数为：0道"), u("完成时间为：1秒"), u("正确题数为：0道")}));
    EXPECT_TRUE(form->training.FlatEdit2->isHidden());
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_EQ(dialogs.systemBoxes.size(), 1);
}

TEST_F(AnswerStep, BankFaultsAreReportedWhereTheyStopTheStep) {
    QList<QByteArray> hundred, hundredAnswers, twoAnswers;
    for (int k = 0; k < 100; ++k) {
        hundred << QByteArray::number(k) + "+0=";
        // Row 3, the first one posed, has a GBK word as its answer, so only the conversion of that
        // answer fails.
        hundredAnswers << (k == 3 ? gbk("三") : QByteArray::number(k));
    }
    // Two answers against a hundred questions, so the first posed row, 3, has no answer and the
    // index in the message is 3.
    twoAnswers << "0"
               << "1";

    struct Case {
        const char* name;
        QList<QByteArray> questions;
        QList<QByteArray> answers;
        QString error;
        QString posed;  // Label4 after the step
    };
    // The error box adds a full stop only after a character that sorts after ".", so not
    // after ")".
    const Case cases[] = {
        {"no questions", {}, {"1", "2"}, u("List index out of bounds (0)"), u("题目")},
        {"fewer answers than questions", hundred, twoAnswers, u("List index out of bounds (3)"),
         u("3+0=")},
        {"an answer that is no number", hundred, hundredAnswers,
         u("'三' is not a valid floating point value."), u("3+0=")},
    };
    // Each case checks where the fault stops the step: after the record line and counters, before
    // the new question and the emptied box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBank(QStringLiteral("201"), c.questions, c.answers);
        begin(kTimed, QStringLiteral("60"));
        start();
        // Exactly one message per case, in the error box's own form.
        EXPECT_EQ(dialogs.errors, QStringList{c.error});
        // The step got as far as the record line and the counters ...
        EXPECT_EQ(lines(), QStringList{u("第0题    题目999999999999    ×")});
        EXPECT_EQ(state().TimedDone, 0);
        EXPECT_EQ(form->training.Label18->text(), u("0道"));
        // ... and stopped in the next question: the expected answer stays, the box is not
        // emptied.
        EXPECT_EQ(question(), c.posed);
        // The expected answer keeps its start value of 0 because the step stopped before a new one
        // was set.
        EXPECT_EQ(state().ExpectedAnswer, 0.0L);
        // The box keeps the text judged at the start press, since emptying it comes after the
        // question.
        EXPECT_EQ(form->training.FlatEdit2->text(), QStringLiteral("999999999999"));
    }
}

TEST_F(AnswerStep, SoundThatCannotBeOpenedIsReportedOncePerFileAndTheStepCarriesOn) {
    writeCountingBank(100);
    begin(kFixed, QStringLiteral("10"));
    // The fake fails to open these paths, as it would for a missing file.
    sound.failing = {soundFile("c0"), soundFile("z1")};
    const auto failure = [this](const char* name) {
        return u("Cannot play sound ") + soundFile(name) + u(": the file does not exist.");
    };

    // The c0 failure is reported, yet the start press still records its line, poses 3+0= and
    // empties the box.
    start();  // c0
    EXPECT_EQ(dialogs.errors, QStringList{failure("c0")});
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(question(), u("3+0="));
    EXPECT_TRUE(form->training.FlatEdit2->text().isEmpty());

    answer(QStringLiteral("3"));  // z1
    // c0 already failed once, so it adds no message; each failing file is reported on its first
    // failure only.
    answer(QStringLiteral("0"));  // c0 again: not reported again
    answer(QStringLiteral("0"));  // c0
    EXPECT_EQ(dialogs.errors, (QStringList{failure("c0"), failure("z1")}));
    EXPECT_EQ(lines().mid(1), (QStringList{u("第1题    3+0=3    √"), u("第2题    20+0=0    ×"),
                                           u("第3题    67+0=0    ×")}));
    EXPECT_EQ(state().CountDone, 3);
    EXPECT_EQ(state().CountCorrect, 1);
    EXPECT_EQ(question(), u("16+0="));
    // All four opens failed, so nothing was played: play follows only a successful open.
    EXPECT_EQ(sound.plays, 0);
}

TEST_F(AnswerStep, SoundFailureInAStepStoppedByABankFaultIsReportedAfterTheFault) {
    writeBank(QStringLiteral("201"), {}, {"1"});
    begin(kTimed, QStringLiteral("60"));
    sound.failing = {soundFile("c0")};
    const QString fault = u("List index out of bounds (0)");
    const QString failure =
        u("Cannot play sound ") + soundFile("c0") + u(": the file does not exist.");

    start();
    // The bank fault comes first, then the sound failure, even though the sound was chosen in the
    // same step.
    EXPECT_EQ(dialogs.errors, (QStringList{fault, failure}));
    // A wrong answer against the expected 0 chooses c0 again: its failure is not repeated, but the
    // empty bank faults again, so a second record line and one more fault.
    answer(QStringLiteral("999999999999"));  // c0 once more
    EXPECT_EQ(dialogs.errors, (QStringList{fault, failure, fault}));
    EXPECT_EQ(lines().size(), 2);
}

// Real key presses on the shown window.
class AnswerKeys : public AnswerStep {
  protected:
    // The window is shown and made active before the start press, so the box gets real keyboard
    // focus and QTest key events pass through it.
    void SetUp() override {
        AnswerStep::SetUp();
        writeCountingBank(100);
        begin(kTimed, QStringLiteral("60"));
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        start();
    }
    AnswerEdit* box() { return form->training.FlatEdit2; }
};

TEST_F(AnswerKeys, LettersAreDroppedWithABeepAndNumberKeysPass) {
    EXPECT_TRUE(box()->hasFocus());
    // a, b, Z and x are each dropped with a beep, four in all; minus, digits, point and space
    // pass, leaving "-1.5 ".
    QTest::keyClicks(box(), QStringLiteral("a-1bZ.5 x"));
    EXPECT_EQ(box()->text(), QStringLiteral("-1.5 "));
    EXPECT_EQ(sound.beeps, 4);
    QTest::keyClick(box(), Qt::Key_Backspace);
    // Backspace edits without a beep, so the count stays at 4.
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(box()->text(), QStringLiteral("-1."));
    EXPECT_EQ(sound.beeps, 4);
    EXPECT_EQ(lines().size(), 1);
}

// What fcitx or ibus sends once a word is chosen: letters, full-width digits, Chinese.
TEST_F(AnswerKeys, InputMethodTextNeverReachesTheBox) {
    QTest::keyClicks(box(), u("12"));
    // The box tells input methods it takes none, with a digits-only hint, so fcitx or ibus should
    // not compose for it.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QApplication::sendEvent(box(), &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
    EXPECT_FALSE(box()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(box()->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    // Each commit follows a preedit, and neither the preedit nor the commit changes the box, so
    // full-width digits and Chinese numerals are dropped like letters.
    for (const QString& commit : {u("abc"), u("１２３"), u("三十")}) {
        QInputMethodEvent composing(u("ｓａｎ"), {});
        QApplication::sendEvent(box(), &composing);
        QInputMethodEvent committed;
        committed.setCommitString(commit);
        QApplication::sendEvent(box(), &committed);
    }
    EXPECT_EQ(box()->text(), u("12"));
    QTest::keyClick(box(), Qt::Key_Return);
    // The box still holds only the 12 typed as keys, judged wrong for 3+0=.
    EXPECT_EQ(lines().mid(1), QStringList{u("第1题    3+0=12    ×")});
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(AnswerKeys, EnterRunsTheStep) {
    // Return and Enter both run the step, one answer each.
    const Qt::Key enterKeys[] = {Qt::Key_Return, Qt::Key_Enter};
    const QStringList typed = {u("3"), u("21")};
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(box(), typed[i]);
        QTest::keyClick(box(), enterKeys[i]);
    }
    EXPECT_EQ(lines().mid(1), (QStringList{u("第1题    3+0=3    √"), u("第2题    20+0=21    ×")}));
    // After each step the box is emptied and keeps focus, so the next answer can be typed at once.
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(question(), u("67+0="));

    // Enter on the empty box is no answer.
    QTest::keyClick(box(), Qt::Key_Return);
    // Still the start line and two answers, with no new record line, count or error.
    EXPECT_EQ(lines().size(), 3);
    EXPECT_EQ(state().TimedDone, 2);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

}  // namespace
}  // namespace numora::test
