// The self-made bank editor: reading make.tm and make.da into the two lists, picking a row,
// adding, changing and deleting rows, and writing both files back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include "app/tform1.h"
#include "base/text.h"
#include "drill/drill_state.h"
#include "files/rows.h"
#include "tools/row_list_model.h"
#include "ui_support.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

// Drives the main form's bank editor: open() clicks FlatButton8 to read data/make.tm and
// data/make.da into two row lists, rows are picked by real clicks and keys, and FlatButton13, 14
// and 15 add, change and delete at the editor's index. FlatButton16 asks Yes or No and writes both
// files; FlatButton17 leaves without writing. Rows are compared as raw bytes against gbk(...)
// text, so the checks see exactly what is kept and written. Several tests reopen the editor over
// changed files to show that only the lists are reloaded, while index, fields and buttons carry
// over.
const QString kQuestions = QStringLiteral("data/make.tm");
const QString kAnswers = QStringLiteral("data/make.da");

class EditorTest : public FormTest {
  protected:
    // The form is shown and exposed before any test because clickRow sends its clicks through the
    // window handle, which needs a mapped window.
    void SetUp() override {
        FormTest::SetUp();
        setFiles({"1+1=", gbk("3×4="), "9-5=", "7+8="}, {"2", "12", "4", "15"});
        makeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Each file gets its rows joined into one byte string.
    void setFiles(const Rows& questions, const Rows& answers) {
        base.write(kQuestions, joinRows(questions));
        base.write(kAnswers, joinRows(answers));
    }

    void click(QAbstractButton* button) {
        // A button that is not on screen fails the test, since a user could not click it.
        ASSERT_TRUE(button->isVisible())
            << button->objectName().toStdString() << " is not on screen";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void open() { click(form->controls.FlatButton8); }

    // A mouse click on a row, delivered through the window as the system delivers it.
    void clickRow(QListView* list, int row) {
        // The row is scrolled into view and its centre checked to be inside the viewport, so the
        // click lands on that row and no other.
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        ASSERT_TRUE(rect.isValid() && list->viewport()->rect().contains(rect.center()))
            << "row " << row;
        // The point is mapped to form coordinates and the click sent to the window, so it goes
        // through the same focus and selection handling as a real click.
        const QPoint at = list->viewport()->mapTo(form.get(), rect.center());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void key(QListView* list, Qt::Key k) {
        // Keys go to the list, so it must already have focus from a clickRow, as a user's list
        // would.
        ASSERT_TRUE(list->hasFocus()) << "click a row first";
        QTest::keyClick(list, k);
    }

    // These read the editor's own lists, not the files; changes show here before anything is
    // written.
    Rows questions() const { return form->bankEditor().questions().rows(); }
    Rows answers() const { return form->bankEditor().answers().rows(); }
    int editorIndex() const { return form->bankEditor().index(); }
    QStringList fields() const {
        return {form->editor.FlatEdit6->text(), form->editor.FlatEdit7->text()};
    }
    // The change and delete buttons are checked to switch together, and their shared state is
    // returned.
    bool changeAndDeleteEnabled() const {
        EXPECT_EQ(form->editor.FlatButton14->isEnabled(), form->editor.FlatButton15->isEnabled());
        return form->editor.FlatButton14->isEnabled();
    }
    // All errors joined on one line, for failure output.
    QString errorsText() const { return dialogs.errors.join(u(" | ")); }
};

// ---------------------------------------------------------------- opening

TEST_F(EditorTest, OpenReadsQuestionsAndAnswersIntoTheLists) {
    open();
    // Opening shows the editor panel, FlatPanel4.
    EXPECT_FALSE(form->ui.FlatPanel4->isHidden());
    EXPECT_EQ(questions(), (Rows{"1+1=", gbk("3×4="), "9-5=", "7+8="}));
    EXPECT_EQ(answers(), (Rows{"2", "12", "4", "15"}));
    // The list shows the decoded row.
    EXPECT_EQ(form->editor.ListBox7->model()->index(1, 0).data().toString(), u("3×4="));
    // The answer list shows one row per answer, four here.
    EXPECT_EQ(form->editor.ListBox8->model()->rowCount(), 4);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
}

TEST_F(EditorTest, OpenWithAMissingFileShowsWhatWasRead) {
    struct Case {
        const char* name;
        QString missing;
        Rows questions;
        Rows answers;
    };
    // Without make.tm both lists stay empty and the answers are not read either; without make.da
    // the questions are kept.
    const Case cases[] = {
        {"no questions", kQuestions, {}, {}},
        {"no answers", kAnswers, {"1+1=", gbk("3×4="), "9-5=", "7+8="}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFiles({"1+1=", gbk("3×4="), "9-5=", "7+8="}, {"2", "12", "4", "15"});
        open();  // fills both lists, so the second open must empty them
        // Leaving without writing, so the next open starts from a closed editor.
        click(form->editor.FlatButton17);
        ASSERT_TRUE(QFile::remove(base.file(c.missing)));
        dialogs.errors.clear();
        open();
        EXPECT_FALSE(form->ui.FlatPanel4->isHidden());
        EXPECT_EQ(questions(), c.questions);
        EXPECT_EQ(answers(), c.answers);
        // One error naming the full path of the missing file.
        EXPECT_EQ(dialogs.errors, QStringList{u("Cannot open file %1.").arg(base.file(c.missing))});
        click(form->editor.FlatButton17);
    }
}

TEST_F(EditorTest, OpenKeepsIndexFieldsAndButtons) {
    open();
    // Before any pick, change and delete are disabled.
    EXPECT_FALSE(changeAndDeleteEnabled());
    form->editor.FlatEdit6->setText(u("5×5="));
    click(form->editor.FlatButton17);
    open();
    EXPECT_FALSE(changeAndDeleteEnabled());
    EXPECT_EQ(form->editor.FlatEdit6->text(), u("5×5="));

    clickRow(form->editor.ListBox7, 2);
    form->editor.FlatEdit6->setText(u("x"));
    form->editor.FlatEdit7->setText(u("y"));
    // The editor is left through another screen, with the picked row and typed fields still set.
    click(form->controls.XP_Button1);
    setFiles({"a"}, {"b"});
    open();
    // Index 2 outlives the reopening though the new files have one row, a stale index that the
    // refused-change test relies on.
    EXPECT_EQ(editorIndex(), 2);
    EXPECT_EQ(fields(), (QStringList{u("x"), u("y")}));
    EXPECT_TRUE(changeAndDeleteEnabled());
    EXPECT_EQ(questions(), Rows{"a"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
}

// An added row stays in the editor's lists while other screens show; only the next open rereads
// the files and drops it.
TEST_F(EditorTest, OtherScreensKeepUnsavedRowsUntilTheEditorOpensAgain) {
    open();
    form->editor.FlatEdit6->setText(u("6÷3="));
    form->editor.FlatEdit7->setText(u("2"));
    click(form->editor.FlatButton13);
    click(form->controls.XP_Button1);
    EXPECT_TRUE(form->ui.FlatPanel4->isHidden());
    EXPECT_EQ(questions().size(), 5);
    EXPECT_EQ(questions().last(), gbk("6÷3="));
    open();
    EXPECT_EQ(questions(), (Rows{"1+1=", gbk("3×4="), "9-5=", "7+8="}));
    EXPECT_EQ(answers(), (Rows{"2", "12", "4", "15"}));
}

// ---------------------------------------------------------------- picking a row

TEST_F(EditorTest, PickingARowByMouseOrKeyboardFillsBothFields) {
    open();
    clickRow(form->editor.ListBox7, 1);
    EXPECT_EQ(editorIndex(), 1);
    // A pick fills the question field from the question list and the answer field from the answer
    // list at the same index.
    EXPECT_EQ(fields(), (QStringList{u("3×4="), u("12")}));
    EXPECT_TRUE(changeAndDeleteEnabled());

    // The answer list fills both fields from its row, whatever the question list shows.
    clickRow(form->editor.ListBox8, 3);
    // The question list keeps its own current row; the two lists are not kept in step.
    EXPECT_EQ(form->editor.ListBox7->currentIndex().row(), 1);
    EXPECT_EQ(editorIndex(), 3);
    EXPECT_EQ(fields(), (QStringList{u("7+8="), u("15")}));

    // Moving up from row 3 picks row 2.
    key(form->editor.ListBox8, Qt::Key_Up);
    EXPECT_EQ(editorIndex(), 2);
    EXPECT_EQ(fields(), (QStringList{u("9-5="), u("4")}));

    clickRow(form->editor.ListBox7, 0);
    key(form->editor.ListBox7, Qt::Key_Down);
    EXPECT_EQ(editorIndex(), 1);
    EXPECT_EQ(fields(), (QStringList{u("3×4="), u("12")}));
    // End jumps to the last row, 3.
    key(form->editor.ListBox7, Qt::Key_End);
    EXPECT_EQ(editorIndex(), 3);

    // A click on the row already picked reads it again.
    form->editor.FlatEdit6->setText(u("edited"));
    clickRow(form->editor.ListBox7, 3);
    EXPECT_EQ(editorIndex(), 3);
    EXPECT_EQ(fields(), (QStringList{u("7+8="), u("15")}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
}

// Taking focus, even by Tab, picks nothing: the index stays 0, the typed text stays and the
// buttons stay off.
TEST_F(EditorTest, FocusAloneDoesNotPickARow) {
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->editor.FlatEdit6->setText(u("typed"));
    for (QListView* list : {form->editor.ListBox7, form->editor.ListBox8}) {
        SCOPED_TRACE(list->objectName().toStdString());
        // Focus is moved away first so each list gets a fresh focus-in.
        form->editor.FlatEdit6->setFocus(Qt::OtherFocusReason);
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list->hasFocus());
        EXPECT_EQ(editorIndex(), 0);
        EXPECT_EQ(form->editor.FlatEdit6->text(), u("typed"));
        EXPECT_FALSE(changeAndDeleteEnabled());
    }
}

// Three questions and two answers: row 2 fills the question field, keeps the answer field and
// raises one error with the index.
TEST_F(EditorTest, RowWithoutAnAnswerReportsOnce) {
    setFiles({"1+1=", "2+2=", "3+3="}, {"2", "4"});
    open();
    form->editor.FlatEdit7->setText(u("keep"));
    clickRow(form->editor.ListBox7, 2);
    EXPECT_EQ(editorIndex(), 2);
    EXPECT_EQ(form->editor.FlatEdit6->text(), u("3+3="));
    EXPECT_EQ(form->editor.FlatEdit7->text(), u("keep"));
    // Exactly one error, so the pick is not handled twice.
    EXPECT_EQ(dialogs.errors, QStringList{u("List index out of bounds (2)")});
    // A failed pick leaves change and delete disabled.
    EXPECT_FALSE(changeAndDeleteEnabled());

    // By keyboard, from a row that has its answer.
    clickRow(form->editor.ListBox7, 1);
    EXPECT_TRUE(changeAndDeleteEnabled());
    dialogs.errors.clear();
    form->editor.FlatEdit7->setText(u("keep"));
    // The keyboard pick into row 2 fails the same way as the click.
    key(form->editor.ListBox7, Qt::Key_Down);
    EXPECT_EQ(form->editor.FlatEdit6->text(), u("3+3="));
    EXPECT_EQ(form->editor.FlatEdit7->text(), u("keep"));
    EXPECT_EQ(dialogs.errors, QStringList{u("List index out of bounds (2)")});
}

// Two answers and one question: a pick of answer row 1 changes neither field, unlike the missing
// answer, where the question field was still filled.
TEST_F(EditorTest, AnswerWithoutAQuestionChangesNeitherField) {
    setFiles({"1+1="}, {"2", "4"});
    open();
    form->editor.FlatEdit6->setText(u("q"));
    form->editor.FlatEdit7->setText(u("a"));
    clickRow(form->editor.ListBox8, 1);
    EXPECT_EQ(editorIndex(), 1);
    EXPECT_EQ(fields(), (QStringList{u("q"), u("a")}));
    EXPECT_EQ(dialogs.errors, QStringList{u("List index out of bounds (1)")});
    EXPECT_FALSE(changeAndDeleteEnabled());
}

// ---------------------------------------------------------------- add, change, delete

TEST_F(EditorTest, AddAppendsBothFieldsAsTheyAre) {
    open();
    clickRow(form->editor.ListBox7, 1);
    form->editor.FlatEdit6->clear();
    form->editor.FlatEdit7->clear();
    // Typed keys and setText both reach the fields that Add reads.
    QTest::keyClicks(form->editor.FlatEdit6, "12+5=");
    QTest::keyClicks(form->editor.FlatEdit7, "17");
    click(form->editor.FlatButton13);
    form->editor.FlatEdit6->setText(u("8÷2="));
    form->editor.FlatEdit7->setText(u("四"));
    click(form->editor.FlatButton13);
    form->editor.FlatEdit6->clear();
    form->editor.FlatEdit7->clear();
    // Empty fields are still added as an empty row in each list.
    click(form->editor.FlatButton13);

    // The added rows are stored encoded, and Add leaves the index at 1.
    EXPECT_EQ(questions(), (Rows{"1+1=", gbk("3×4="), "9-5=", "7+8=", "12+5=", gbk("8÷2="), ""}));
    EXPECT_EQ(answers(), (Rows{"2", "12", "4", "15", "17", gbk("四"), ""}));
    EXPECT_EQ(editorIndex(), 1);
    EXPECT_EQ(form->editor.ListBox7->model()->rowCount(), 7);
}

TEST_F(EditorTest, PastedLineBreakIsRefusedAndTheListsStay) {
    open();
    clickRow(form->editor.ListBox7, 1);
    // A paste, as the user makes it: the field takes the line break in.
    QGuiApplication::clipboard()->setText(QStringLiteral("3+4=\n5+6="));
    form->editor.FlatEdit6->clear();
    form->editor.FlatEdit6->setFocus();
    QTest::keyClick(form->editor.FlatEdit6, Qt::Key_V, Qt::ControlModifier);
    // The field must really hold the line break, or the case would test nothing.
    ASSERT_EQ(form->editor.FlatEdit6->text(), QStringLiteral("3+4=\n5+6="));
    form->editor.FlatEdit7->setText(QStringLiteral("7"));
    const Rows questionsBefore = questions();
    const Rows answersBefore = answers();

    struct Case {
        const char* name;
        QString question, answer;
    };
    // Line feed, carriage return, CR LF and NUL are each tried with both Add and Change.
    const Case cases[] = {
        {"pasted line break in the question", form->editor.FlatEdit6->text(), QStringLiteral("7")},
        {"carriage return in the answer", QStringLiteral("3+4="), QStringLiteral("7\r")},
        {"CR LF in the answer", QStringLiteral("3+4="), QStringLiteral("7\r\n8")},
        {"NUL in the question", QStringLiteral("3+4=") + QChar(0), QStringLiteral("7")},
    };
    for (const Case& c : cases) {
        for (QAbstractButton* button : {form->editor.FlatButton13, form->editor.FlatButton14}) {
            SCOPED_TRACE(std::string(c.name) + " " + button->objectName().toStdString());
            form->editor.FlatEdit6->setText(c.question);
            form->editor.FlatEdit7->setText(c.answer);
            dialogs.errors.clear();
            click(button);
            // The refusal is one error, and both lists are left exactly as before.
            EXPECT_EQ(dialogs.errors, QStringList{u("题目和答案不能包含换行。")});
            EXPECT_EQ(questions(), questionsBefore);
            EXPECT_EQ(answers(), answersBefore);
        }
    }
    // A text on one line is still taken.
    form->editor.FlatEdit6->setText(QStringLiteral("3+4="));
    form->editor.FlatEdit7->setText(QStringLiteral("7"));
    dialogs.errors.clear();
    click(form->editor.FlatButton14);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
    // Row 1 now holds the one-line text, stored as its bytes.
    EXPECT_EQ(questions()[1], QByteArray("3+4="));
}

TEST_F(EditorTest, ChangeReplacesThePickedRowOnly) {
    // Row 1 of each file holds bytes the editor must keep as they are.
    const QByteArray odd("\x81\x30\xFF\x80=");  // bytes that are no GBK text
    setFiles({"1+1=", odd, "9-5="}, {"2", "\xFE", "4"});
    open();
    clickRow(form->editor.ListBox7, 0);
    form->editor.FlatEdit6->setText(u("2×3="));
    form->editor.FlatEdit7->clear();
    QTest::keyClicks(form->editor.FlatEdit7, "6");
    click(form->editor.FlatButton14);
    // Only row 0 changes in both lists; row 1's bytes stay untouched.
    EXPECT_EQ(questions(), (Rows{gbk("2×3="), odd, "9-5="}));
    EXPECT_EQ(answers(), (Rows{"6", "\xFE", "4"}));
    EXPECT_EQ(editorIndex(), 0);
    EXPECT_EQ(form->editor.ListBox7->model()->index(0, 0).data().toString(), u("2×3="));
}

// After the last row is deleted the index 3 equals the row count 3, so Change appends instead of
// replacing.
TEST_F(EditorTest, ChangeAfterTheLastRowWasDeletedAddsARow) {
    open();
    clickRow(form->editor.ListBox7, 3);
    click(form->editor.FlatButton15);
    ASSERT_EQ(questions().size(), 3);
    form->editor.FlatEdit6->setText(u("1+9="));
    form->editor.FlatEdit7->setText(u("10"));
    click(form->editor.FlatButton14);
    EXPECT_EQ(questions(), (Rows{"1+1=", gbk("3×4="), "9-5=", "1+9="}));
    EXPECT_EQ(answers(), (Rows{"2", "12", "4", "10"}));
    EXPECT_EQ(editorIndex(), 3);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
}

TEST_F(EditorTest, ChangeBeyondTheRowCountIsRefused) {
    // The index outlives a reopening with shorter files.
    struct Case {
        const char* name;
        Rows questions, answers;
        Rows questionsAfter;
    };
    // In the second case index 3 equals the question count, so the question is appended, while 3
    // lies past the two answers, which raises the error and leaves the answers as they were.
    const Case cases[] = {
        {"both lists short", {"a="}, {"1"}, {"a="}},
        {"index at the end of the questions",
         {"a=", "b=", "c="},
         {"1", "2"},
         {"a=", "b=", "c=", "new="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFiles({"1+1=", gbk("3×4="), "9-5=", "7+8="}, {"2", "12", "4", "15"});
        open();
        // Picking row 3 of the four-row files sets the index that survives the reopening.
        clickRow(form->editor.ListBox7, 3);
        click(form->editor.FlatButton17);
        setFiles(c.questions, c.answers);
        open();
        dialogs.errors.clear();
        form->editor.FlatEdit6->setText(u("new="));
        form->editor.FlatEdit7->setText(u("0"));
        click(form->editor.FlatButton14);
        EXPECT_EQ(dialogs.errors, QStringList{u("Unable to insert a line.")});
        EXPECT_EQ(questions(), c.questionsAfter);
        EXPECT_EQ(answers(), c.answers);
        click(form->editor.FlatButton17);
    }
}

TEST_F(EditorTest, DeleteKeepsTheIndexSoTheNextPressTakesTheRowThatMovedUp) {
    // The three ways to reach row 1; each must leave the same index.
    enum class Pick { QuestionClick, AnswerClick, Keyboard };
    for (Pick pick : {Pick::QuestionClick, Pick::AnswerClick, Pick::Keyboard}) {
        SCOPED_TRACE(static_cast<int>(pick));
        setFiles({"a=", "b=", "c=", "d="}, {"1", "2", "3", "4"});
        open();
        switch (pick) {
            case Pick::QuestionClick:
                clickRow(form->editor.ListBox7, 1);
                break;
            case Pick::AnswerClick:
                clickRow(form->editor.ListBox8, 1);
                break;
            case Pick::Keyboard:
                clickRow(form->editor.ListBox7, 0);
                key(form->editor.ListBox7, Qt::Key_Down);
                break;
        }
        ASSERT_EQ(editorIndex(), 1);
        const QStringList picked = fields();
        // Each press removes the row at index 1 from both lists; the fourth press finds only one
        // row and changes nothing.
        const std::pair<Rows, Rows> after[] = {
            {{"a=", "c=", "d="}, {"1", "3", "4"}},
            {{"a=", "d="}, {"1", "4"}},
            {{"a="}, {"1"}},
            {{"a="}, {"1"}},  // past the end: nothing happens
        };
        for (const auto& [q, a] : after) {
            click(form->editor.FlatButton15);
            EXPECT_EQ(questions(), q);
            EXPECT_EQ(answers(), a);
            // Delete keeps the index and the field texts, so the next press takes the row that
            // moved up.
            EXPECT_EQ(editorIndex(), 1);
            EXPECT_EQ(fields(), picked);
        }
        EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
        click(form->editor.FlatButton17);
    }
}

TEST_F(EditorTest, TimesAndDivideGoToTheEndOfTheQuestion) {
    open();
    form->editor.FlatEdit6->setText(u("36"));
    form->editor.FlatEdit6->setCursorPosition(0);
    form->editor.FlatEdit7->setText(u("a"));
    // The symbol is appended at the end whatever the cursor position, and the answer field is left
    // alone.
    click(form->editor.FlatButton11);
    EXPECT_EQ(form->editor.FlatEdit6->text(), u("36×"));
    form->editor.FlatEdit6->setCursorPosition(1);
    click(form->editor.FlatButton12);
    EXPECT_EQ(form->editor.FlatEdit6->text(), u("36×÷"));
    EXPECT_EQ(form->editor.FlatEdit7->text(), u("a"));
    click(form->editor.FlatButton13);
    // Add stores the question as these bytes, not as the text shown in the field.
    EXPECT_EQ(questions().last(), QByteArray("36\xA1\xC1\xA1\xC2"));
}

// ---------------------------------------------------------------- finish and cancel

TEST_F(EditorTest, FinishAsksAndOnYesWritesBothFiles) {
    open();
    clickRow(form->editor.ListBox7, 0);
    click(form->editor.FlatButton15);
    form->editor.FlatEdit6->setText(u("6×7="));
    form->editor.FlatEdit7->setText(u("42"));
    click(form->editor.FlatButton13);

    const QByteArray oldQuestions = base.read(kQuestions);
    const QByteArray oldAnswers = base.read(kAnswers);
    // The queued No answers the confirmation; the files and the open panel stay.
    dialogs.messageAnswers.push_back(ModalResult::No);
    click(form->editor.FlatButton16);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const FakeDialogs::Message& m = dialogs.messages[0];
    EXPECT_EQ(m.text, u("编辑完成吗？"));
    EXPECT_EQ(m.kind, MsgKind::Warning);
    // Yes and No buttons, Yes by default and No on Escape.
    EXPECT_EQ(m.buttons, mbYes | mbNo);
    EXPECT_EQ(m.defaultButton, mbYes);
    EXPECT_EQ(m.escapeButton, mbNo);
    EXPECT_EQ(base.read(kQuestions), oldQuestions);
    EXPECT_EQ(base.read(kAnswers), oldAnswers);
    EXPECT_FALSE(form->ui.FlatPanel4->isHidden());

    // A second name for the old make.tm: a file replaced as a whole leaves it with the old
    // bytes, a file rewritten in place would not.
    const QByteArray linkName = QFile::encodeName(base.file(QStringLiteral("data/old.tm")));
    // A hard link to the current make.tm, made with the POSIX link call, which returns 0 on
    // success.
    ASSERT_EQ(::link(QFile::encodeName(base.file(kQuestions)).constData(), linkName.constData()),
              0);
    dialogs.messageAnswers.push_back(ModalResult::Yes);
    click(form->editor.FlatButton16);
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(base.read(QStringLiteral("data/old.tm")), oldQuestions);
    // Row 0 is gone and the added row is last; every row is written with CR LF.
    EXPECT_EQ(base.read(kQuestions), QByteArray("3\xA1\xC1"
                                                "4=\r\n9-5=\r\n7+8=\r\n6\xA1\xC1"
                                                "7=\r\n"));
    EXPECT_EQ(base.read(kAnswers), QByteArray("12\r\n4\r\n15\r\n42\r\n"));
    // A written finish closes the editor panel.
    EXPECT_TRUE(form->ui.FlatPanel4->isHidden());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
}

// Deleting the only row and finishing leaves both files present with zero bytes.
TEST_F(EditorTest, FinishWithEmptyListsWritesTwoEmptyFiles) {
    setFiles({"a="}, {"1"});
    open();
    clickRow(form->editor.ListBox7, 0);
    click(form->editor.FlatButton15);
    dialogs.messageAnswers.push_back(ModalResult::Yes);
    click(form->editor.FlatButton16);
    EXPECT_TRUE(base.exists(kQuestions) && base.exists(kAnswers));
    EXPECT_EQ(QFileInfo(base.file(kQuestions)).size(), 0);
    EXPECT_EQ(QFileInfo(base.file(kAnswers)).size(), 0);
    EXPECT_TRUE(form->ui.FlatPanel4->isHidden());
}

TEST_F(EditorTest, FailedWriteKeepsTheEditorAndStopsThere) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        QString failing;
        bool questionsWritten;
    };
    const QByteArray before = joinRows({"1+1=", gbk("3×4="), "9-5=", "7+8="});
    // The questions are written before the answers: a failure on make.tm leaves make.da untouched,
    // and a failure on make.da comes after make.tm is already written.
    const Case cases[] = {
        {"make.tm is a folder",
         [this] {
             QFile::remove(base.file(kQuestions));
             base.mkdir(kQuestions);
         },
         kQuestions, false},
        {"make.da is a folder",
         [this] {
             QFile::remove(base.file(kAnswers));
             base.mkdir(kAnswers);
         },
         kAnswers, true},
        {"data/ is gone", [this] { QDir(base.file(QStringLiteral("data"))).removeRecursively(); },
         kQuestions, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh data folder per case, since a case before may have left a folder where a file
        // was.
        QDir(base.file(QStringLiteral("data"))).removeRecursively();
        setFiles({"1+1=", gbk("3×4="), "9-5=", "7+8="}, {"2", "12", "4", "15"});
        open();
        form->editor.FlatEdit6->setText(u("new="));
        form->editor.FlatEdit7->setText(u("0"));
        click(form->editor.FlatButton13);
        c.spoil();
        // The folder listing before the finish, to show that no extra or temporary file appears.
        const QStringList dataBefore =
            QDir(base.file(QStringLiteral("data")))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray answersBefore = base.read(kAnswers);
        dialogs.errors.clear();
        dialogs.messageAnswers.push_back(ModalResult::Yes);
        click(form->editor.FlatButton16);

        EXPECT_EQ(dialogs.errors,
                  QStringList{u("Cannot create file %1.").arg(base.file(c.failing))});
        // A failed write keeps the editor open with its lists.
        EXPECT_FALSE(form->ui.FlatPanel4->isHidden());
        if (c.questionsWritten)
            EXPECT_EQ(base.read(kQuestions), before + "new=\r\n");
        else
            EXPECT_EQ(base.read(kAnswers), answersBefore)
                << "the answers are written only after the questions";
        // Nothing half-written or temporary is left behind.
        EXPECT_EQ(QDir(base.file(QStringLiteral("data")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  dataBefore);
        click(form->editor.FlatButton17);
    }
}

// Cancel asks nothing, writes nothing and returns to the control panel, FlatPanel2.
TEST_F(EditorTest, CancelLeavesBothFilesAlone) {
    const QByteArray questionBytes = base.read(kQuestions);
    const QByteArray answerBytes = base.read(kAnswers);
    open();
    clickRow(form->editor.ListBox7, 2);
    click(form->editor.FlatButton15);
    click(form->editor.FlatButton13);
    click(form->editor.FlatButton17);
    EXPECT_TRUE(form->ui.FlatPanel4->isHidden());
    EXPECT_FALSE(form->ui.FlatPanel2->isHidden());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(base.read(kQuestions), questionBytes);
    EXPECT_EQ(base.read(kAnswers), answerBytes);
}

TEST_F(EditorTest, UntouchedRowsAreWrittenBackAsTheSameBytes) {
    // GBK text, bytes that are no GBK, lone CR and LF, and an empty last row.
    const QByteArray questions =
        gbk("3×4=") + "\r\n" + QByteArray("\x81\x30\xFF\x80=\r\n") + "a=\rb=\nc=\r\n\r\n";
    const QByteArray answers = gbk("十二") + "\r\n\x80\x80\r\n1\n2\r3\r\n\r\n";
    base.write(kQuestions, questions);
    base.write(kAnswers, answers);
    open();
    // Looking at a row and changing another one leave the rest as they were.
    clickRow(form->editor.ListBox7, 1);
    // Answer row 4 sets the index to 4, so Change replaces "c=" and "3" with "d=" and "4".
    clickRow(form->editor.ListBox8, 4);
    form->editor.FlatEdit6->setText(u("d="));
    form->editor.FlatEdit7->setText(u("4"));
    click(form->editor.FlatButton14);
    dialogs.messageAnswers.push_back(ModalResult::Yes);
    click(form->editor.FlatButton16);
    // Lone CR and LF each end a row, every row is written back with CR LF, and the empty last row
    // stays an empty row.
    EXPECT_EQ(base.read(kQuestions), gbk("3×4=") + "\r\n" + QByteArray("\x81\x30\xFF\x80=\r\n") +
                                         "a=\r\nb=\r\nd=\r\n\r\n");
    EXPECT_EQ(base.read(kAnswers), gbk("十二") + "\r\n\x80\x80\r\n1\r\n2\r\n4\r\n\r\n");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errorsText().toStdString();
}

}  // namespace
}  // namespace numora::test
