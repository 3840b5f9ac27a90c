// Choosing range, mode and amount, the custom amount and the log-in.
#include <gtest/gtest.h>

#include <QTest>

#include "base/text.h"
#include "drill/drill_state.h"
#include "drill/review_set.h"
#include "ui/ui_support.h"
#include "unit/record_fixtures.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

// Drives the main form's drill setup through its range, mode and amount boxes, the custom-amount
// button (FlatButton6) and the log-in button (FlatButton1), then checks the stored drill state,
// the fake dialogs and the training labels. Every test starts from a form built by open() over a
// three-row bank named "201" that SetUp writes. choose() plays a drop-down pick and type() plays
// keystrokes into the box's edit field. Answers for the custom-amount prompt are queued on the
// fake dialogs before the click, so the prompt returns them in that order. The two lists are the
// amount rows expected for mode row 0 (seconds) and mode row 1 (question counts).
const QStringList kTimedAmounts = {"60", "120", "180", "240", "300", "600"};
const QStringList kCountAmounts = {"10", "50", "100", "200", "500", "1000"};

// Fixture over FormTest; SetUp writes the bank before the form exists, so range row 1 finds its
// files at log-in, as the label and row checks further down show.
class DrillSetup : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // Questions and answers line up by row: "1+1=" with "2", and so on; the log-in tests
        // expect these rows back in this order.
        writeBank(QStringLiteral("201"), {gbk("1+1="), gbk("2×3="), gbk("9-4=")}, {"2", "6", "5"});
        open();
    }

    // A fresh window over program-start state; the clock never ticks by itself.
    void open() {
        // Resetting the fakes drops messages, errors and queued answers of an earlier case, so
        // loops that call open() per case count from zero.
        dialogs = FakeDialogs{};
        makeForm();
        // A one-day interval keeps the clock from ticking within a test, so even after the drill
        // starts, the labels and timer state are the ones the code set.
        form->Timer1.setInterval(24 * 3600 * 1000);
    }

    // A row picked from the drop-down list.
    static void choose(QComboBox* box, int row) {
        // Both the index change and the activated signal are raised, as a real pick raises both,
        // so a handler on either one runs.
        box->setCurrentIndex(row);
        emit box->activated(row);
    }
    // Text typed into the box's edit field.
    static void type(QComboBox* box, const QString& text) {
        // Clearing first makes each call type the whole text from empty; each key click passes
        // through the partial texts, which the "600" check relies on.
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // The answer is queued before the click because the fake input dialog hands out queued answers
    // in order; std::nullopt is taken as Cancel.
    void custom(const std::optional<QString>& answer) {
        dialogs.inputAnswers.push_back(answer);
        form->controls.FlatButton6->click();
    }
    void logIn() { form->controls.FlatButton1->click(); }
};

// A typed text is matched against the rows: a match stores its row, anything else stores -1 while
// the typed text stays in the box.
TEST_F(DrillSetup, EachBoxStoresTheRowChosenOrTypedAndMinusOneForNoRow) {
    choose(form->controls.FlatComboBox1, 4);
    EXPECT_EQ(state().RangeIndex, 4);
    type(form->controls.FlatComboBox1, QStringLiteral("5"));
    EXPECT_EQ(state().RangeIndex, -1);
    EXPECT_EQ(form->controls.FlatComboBox1->currentText(), QStringLiteral("5"));

    choose(form->controls.FlatComboBox2, 1);
    EXPECT_EQ(state().ModeIndex, 1);
    type(form->controls.FlatComboBox2, QStringLiteral("x"));
    EXPECT_EQ(state().ModeIndex, -1);

    // Mode row 0 must be chosen first so the amount box holds the timed rows to match against.
    // Typing "600" stores 5, its row in kTimedAmounts; "61" matches no row and stores -1.
    choose(form->controls.FlatComboBox2, 0);
    choose(form->controls.FlatComboBox3, 2);
    EXPECT_EQ(state().AmountChoice, 2);
    type(form->controls.FlatComboBox3, QStringLiteral("600"));  // passes "6" and "60" on the way
    EXPECT_EQ(state().AmountChoice, 5);
    type(form->controls.FlatComboBox3, QStringLiteral("61"));
    EXPECT_EQ(state().AmountChoice, -1);
    EXPECT_EQ(form->controls.FlatComboBox3->currentText(), QStringLiteral("61"));
}

TEST_F(DrillSetup, ModeRefillsTheAmountListAndKeepsAmountTextAndChoice) {
    // The amount box has no rows until a mode is picked.
    EXPECT_EQ(form->controls.FlatComboBox3->count(), 0);
    choose(form->controls.FlatComboBox2, 0);
    EXPECT_EQ(items(form->controls.FlatComboBox3), kTimedAmounts);
    choose(form->controls.FlatComboBox3, 0);
    ASSERT_EQ(state().AmountChoice, 0);

    // One mode change and the amount rows expected after it.
    struct Step {
        int modeRow;  // -1: a typed text that is no mode
        int modeIndex;
        const QStringList& amounts;
    };
    // The third step shows that a mode text matching no row still loads the count list, not the
    // timed list that was there before.
    const Step steps[] = {{1, 1, kCountAmounts}, {0, 0, kTimedAmounts}, {-1, -1, kCountAmounts}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.modeRow);
        if (step.modeRow < 0)
            type(form->controls.FlatComboBox2, QStringLiteral("?"));
        else
            choose(form->controls.FlatComboBox2, step.modeRow);
        EXPECT_EQ(state().ModeIndex, step.modeIndex);
        EXPECT_EQ(items(form->controls.FlatComboBox3), step.amounts);
        // "60" stays as the text and AmountChoice stays 0 even where the count list has no "60"
        // row; neither is re-matched when the list is refilled.
        EXPECT_EQ(form->controls.FlatComboBox3->currentText(), QStringLiteral("60"));
        EXPECT_EQ(state().AmountChoice, 0);
    }
}

// Row 0 of the timed list is picked, then the mode turns to count; the drill takes the box text 60
// as its amount, not the 0 kept in AmountChoice.
TEST_F(DrillSetup, SixtyPickedForTimedThenFixedCountGivesAFixedCountDrillOfSixty) {
    choose(form->controls.FlatComboBox1, 1);
    choose(form->controls.FlatComboBox2, 0);
    choose(form->controls.FlatComboBox3, 0);
    choose(form->controls.FlatComboBox2, 1);
    EXPECT_EQ(form->controls.FlatComboBox3->currentText(), QStringLiteral("60"));
    EXPECT_EQ(state().AmountChoice, 0);

    logIn();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form->training.Label7->text(), u("训练方式：计题    训练题量：60道"));
    EXPECT_EQ(form->training.Label15->text(), u("60道"));
    EXPECT_EQ(form->training.Label16->text(), u("60道"));
    // Label13 reads the count-mode caption, so the labels follow the mode chosen last.
    EXPECT_EQ(form->training.Label13->text(), u("使用时间："));
}

// Cancel takes the prompt's default "300" as if it were typed, and AmountChoice then holds the
// value 300 rather than a row number.
TEST_F(DrillSetup, CustomAmountAsksForANumberAndCancelGivesThreeHundred) {
    choose(form->controls.FlatComboBox2, 0);
    custom(std::nullopt);
    ASSERT_EQ(dialogs.inputs.size(), 1);
    EXPECT_EQ(dialogs.inputs[0].caption, u("请输入"));
    EXPECT_EQ(dialogs.inputs[0].prompt, u("提示：训练量为数字！        "));
    EXPECT_EQ(dialogs.inputs[0].defaultText, QStringLiteral("300"));
    EXPECT_EQ(form->controls.FlatComboBox3->currentText(), QStringLiteral("300"));
    EXPECT_EQ(state().AmountChoice, 300);

    // The typed value is the choice itself, not the row it matches: "60" is row 0 of the
    // timed list, and a change of the amount box would have stored 0.
    custom(QStringLiteral("60"));
    EXPECT_EQ(form->controls.FlatComboBox3->currentText(), QStringLiteral("60"));
    EXPECT_EQ(state().AmountChoice, 60);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// The custom prompt parses an integer: "abc" raises an error and changes only the box text, while
// "-5" parses and is stored.
TEST_F(DrillSetup, CustomAmountThatIsNoNumberKeepsTheChoiceAndANegativeOneRefusesLogIn) {
    choose(form->controls.FlatComboBox1, 1);
    choose(form->controls.FlatComboBox2, 1);
    custom(QStringLiteral("25"));
    ASSERT_EQ(state().AmountChoice, 25);

    custom(QStringLiteral("abc"));
    // The error arrives on the errors list, not as a message box.
    EXPECT_EQ(dialogs.errors, QStringList{u("'abc' is not a valid integer value.")});
    EXPECT_EQ(form->controls.FlatComboBox3->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(state().AmountChoice, 25);

    // The negative value passes the parse, so the refusal comes only at log-in, with the same
    // message as a missing choice.
    custom(QStringLiteral("-5"));
    EXPECT_EQ(state().AmountChoice, -5);
    logIn();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, u("训练项目选择是否正确？"));
    EXPECT_TRUE(form->ui.Panel1->isHidden());
}

TEST_F(DrillSetup, LogInWithAChoiceMissingShowsAnErrorAndChangesNothing) {
    // Each case leaves one choice unmade (or unmakes it by typing).
    struct Case {
        const char* name;
        std::function<void()> choices;
    };
    // "no mode" uses the custom button so an amount exists without a mode; the typed cases show
    // that text matching no row counts as no choice.
    const Case cases[] = {
        {"nothing chosen", [] {}},
        {"no range",
         [this] {
             choose(form->controls.FlatComboBox2, 0);
             choose(form->controls.FlatComboBox3, 0);
         }},
        {"range typed away",
         [this] {
             choose(form->controls.FlatComboBox1, 1);
             type(form->controls.FlatComboBox1, QStringLiteral("2"));
             choose(form->controls.FlatComboBox2, 0);
             choose(form->controls.FlatComboBox3, 0);
         }},
        {"no mode",
         [this] {
             choose(form->controls.FlatComboBox1, 1);
             custom(QStringLiteral("30"));
         }},
        {"no amount",
         [this] {
             choose(form->controls.FlatComboBox1, 1);
             choose(form->controls.FlatComboBox2, 1);
         }},
        {"amount typed that is no row",
         [this] {
             choose(form->controls.FlatComboBox1, 1);
             choose(form->controls.FlatComboBox2, 1);
             type(form->controls.FlatComboBox3, QStringLiteral("30"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case, so choices from the case before do not carry over.
        open();
        c.choices();
        logIn();
        // Each case gives one error box with only OK, no error on the errors list, the control
        // panels still showing, empty labels and nothing loaded, so the check comes before any
        // screen switch or load.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, u("训练项目选择是否正确？"));
        EXPECT_EQ(dialogs.messages[0].kind, MsgKind::Error);
        EXPECT_EQ(dialogs.messages[0].buttons, int(mbOK));
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_TRUE(form->ui.Panel1->isHidden());
        EXPECT_FALSE(form->ui.FlatPanel1->isHidden());
        EXPECT_FALSE(form->ui.FlatPanel2->isHidden());
        EXPECT_TRUE(form->training.Label6->text().isEmpty());
        EXPECT_TRUE(form->training.Label7->text().isEmpty());
        EXPECT_EQ(form->session().questions().count(), 0);
        EXPECT_EQ(form->session().answers().count(), 0);
    }
}

TEST_F(DrillSetup, LogInShowsTheTrainingScreenWithTheLabelsOfTheModeAndLoadsTheBank) {
    struct Case {
        int mode;
        const char* amount;
        QStringList labels;  // Label7, then Label11..18
    };
    // The amounts come from the custom prompt; 7 is not a row of the count list and is still
    // taken.
    const Case cases[] = {
        {0,
         "120",
         {u("训练方式：计时    训练时间：120秒"), u("规定时间："), u("剩余时间："), u("完成题数："),
          u("正确题数："), u("120秒"), u("120秒"), u("0道"), u("0道")}},
        {1,
         "7",
         {u("训练方式：计题    训练题量：7道"), u("规定题数："), u("剩余题数："), u("使用时间："),
          u("正确题数："), u("7道"), u("7道"), u("0秒"), u("0道")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        open();
        form->controls.XP_Button1->click();  // the info screen is open, and must go
        choose(form->controls.FlatComboBox1, 1);
        choose(form->controls.FlatComboBox2, c.mode);
        custom(QString::fromLatin1(c.amount));
        logIn();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.errors.isEmpty());

        // Range row 1 names its drill in Label6 and loads the "201" bank.
        EXPECT_EQ(form->training.Label6->text(), u("您正在进行的是  2、20以内一步加减法  训练"));
        const QStringList shown = {form->training.Label7->text(),  form->training.Label11->text(),
                                   form->training.Label12->text(), form->training.Label13->text(),
                                   form->training.Label14->text(), form->training.Label15->text(),
                                   form->training.Label16->text(), form->training.Label17->text(),
                                   form->training.Label18->text()};
        EXPECT_EQ(shown, c.labels);

        EXPECT_FALSE(form->ui.Panel1->isHidden());
        // Every one of the five flat panels is hidden once the training panel shows.
        for (QWidget* w : {static_cast<QWidget*>(form->ui.FlatPanel1),
                           static_cast<QWidget*>(form->ui.FlatPanel2),
                           static_cast<QWidget*>(form->ui.FlatPanel3),
                           static_cast<QWidget*>(form->ui.FlatPanel4),
                           static_cast<QWidget*>(form->ui.FlatPanel5)})
            EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

        // The bank rows arrive in file order and unchanged.
        EXPECT_EQ(form->session().questions().rows(),
                  (Rows{gbk("1+1="), gbk("2×3="), gbk("9-4=")}));
        EXPECT_EQ(form->session().answers().rows(), (Rows{"2", "6", "5"}));
        // Nothing of the drill has started yet.
        EXPECT_TRUE(form->training.FlatButton3->isEnabled());
        // The answer field stays disabled and the timer stopped until FlatButton3 is clicked, as
        // the review test shows.
        EXPECT_FALSE(form->training.FlatEdit2->isEnabled());
        EXPECT_FALSE(form->Timer1.isActive());
    }
}

TEST_F(DrillSetup, MissingBankFileIsReportedAndStopsTheLoadWhereItFailed) {
    struct Case {
        const char* missing;
        qsizetype answersLoaded;
    };
    // Answers are read first: without them nothing is loaded; without the questions the
    // answers stay.
    const Case cases[] = {{"data/201.da", 0}, {"data/201.tm", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        writeBank(QStringLiteral("201"), {gbk("1+1="), gbk("2×3="), gbk("9-4=")}, {"2", "6", "5"});
        QFile::remove(base.file(QString::fromLatin1(c.missing)));
        open();
        choose(form->controls.FlatComboBox1, 1);
        choose(form->controls.FlatComboBox2, 0);
        choose(form->controls.FlatComboBox3, 0);
        logIn();
        // The message carries the full path, built from the base folder and the relative name.
        EXPECT_EQ(dialogs.errors, QStringList{u("Cannot open file ") + base.path() + u("/") +
                                              QString::fromLatin1(c.missing) + u(".")});
        EXPECT_EQ(form->session().questions().count(), 0);
        EXPECT_EQ(form->session().answers().count(), c.answersLoaded);
        // The screen was switched before the load.
        EXPECT_FALSE(form->ui.Panel1->isHidden());
        // The timed label shows 60 seconds, from row 0 of the timed list.
        EXPECT_EQ(form->training.Label7->text(), u("训练方式：计时    训练时间：60秒"));
    }
}

TEST_F(DrillSetup, ReviewRangeWithNothingToReviewInformsAndKeepsTheControlPanel) {
    // The only wrong answer was put right later in the same drill.
    base.write(u("job/2003-5-11-第1次.xl"),
               countRecord({{"9-4=", 4, false}, {"2×3=", 6, true}, {"9-4=", 5, true}}, 8, u("3")));
    // The review range builds its questions from the drill records in job/ instead of a bank file.
    choose(form->controls.FlatComboBox1, kReviewRangeIndex);
    choose(form->controls.FlatComboBox2, 1);
    custom(QStringLiteral("5"));
    logIn();
    // An empty review set is an information box, not the error box of a missing choice, and the
    // control panel stays.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, u("没有需要重练的错题。"));
    EXPECT_EQ(dialogs.messages[0].kind, MsgKind::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, int(mbOK));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(form->ui.Panel1->isHidden());
    EXPECT_FALSE(form->ui.FlatPanel1->isHidden());
    EXPECT_TRUE(form->training.Label6->text().isEmpty());
    EXPECT_TRUE(form->training.Label7->text().isEmpty());
    EXPECT_EQ(form->session().questions().count(), 0);
    EXPECT_EQ(form->session().answers().count(), 0);

    // The choices stay, so another range logs in at once.
    choose(form->controls.FlatComboBox1, 1);
    logIn();
    // Still one message: the second log-in raised nothing new.
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(form->ui.Panel1->isHidden());
    EXPECT_EQ(form->training.Label7->text(), u("训练方式：计题    训练题量：5道"));
    // The three questions come from the "201" bank of range row 1.
    EXPECT_EQ(form->session().questions().count(), 3);
}

// The review set holds the questions answered wrongly in the record, with the right answers 5 and
// 9, not the recorded 4 and 8; the question answered correctly is left out.
TEST_F(DrillSetup, ReviewRangeLogsInAsAnyRangeWithTheSetInTheLists) {
    base.write(
        u("job/2003-5-11-第1次.xl"),
        countRecord({{"9-4=", 4, false}, {"2×3=", 6, true}, {"(1+2)×3=", 8, false}}, 8, u("3")));
    choose(form->controls.FlatComboBox1, kReviewRangeIndex);
    choose(form->controls.FlatComboBox2, 0);
    custom(QStringLiteral("60"));
    logIn();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(form->training.Label6->text(), u("您正在进行的是  13、错题重练  训练"));
    EXPECT_EQ(form->training.Label7->text(), u("训练方式：计时    训练时间：60秒"));
    EXPECT_FALSE(form->ui.Panel1->isHidden());
    EXPECT_TRUE(form->ui.FlatPanel1->isHidden());
    EXPECT_EQ(form->session().questions().rows(), (Rows{gbk("9-4="), gbk("(1+2)×3=")}));
    EXPECT_EQ(form->session().answers().rows(), (Rows{"5", "9"}));

    // Starting shows a question from the review set in Label4 and starts the timer.
    form->training.FlatButton3->click();
    EXPECT_TRUE(form->session().questions().rows().contains(form->training.Label4->bytes()));
    EXPECT_TRUE(form->Timer1.isActive());
}

}  // namespace
}  // namespace numora::test
