// Pupils in the window: the log-in asks only when pupil folders exist, the status bar's link
// names the choice and rests during a drill, the pupil dialog's list and buttons, and where
// the record and the open dialog go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "app/pupil_dialog.h"
#include "app/status_bar.h"
#include "base/text.h"
#include "drill/pupils.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "platform/fonts.h"
#include "ui/ui_support.h"
#include "unit/record_fixtures.h"
#include "widgets/flat_style.h"
#include "widgets/xp_url.h"

namespace numora {
namespace {

using Answer = PupilDialogResult::Answer;

// Unlike RecordSaveTest, this fixture makes no form in SetUp, so each test lays out its job
// folders and scripted dialog answers first and then calls makeForm itself.
class PupilWindowTest : public test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        writeBank(u("make"), {"1+1="}, {"2"});
    }
    // Both read the live link from the form's status bar, so they need a made form; the tests
    // compare the text with the prompt or with the pupil's name after its label.
    QString linkText() const { return form->ui.StatusBar1->pupilLink()->text(); }
    bool linkEnabled() const { return form->ui.StatusBar1->pupilLink()->isEnabled(); }
    // The self-made bank, fixed count of 1: the start press, one right answer and a tick
    // end the drill and save the record.
    void drillOnce() {
        logInWithCustomAmount(0, 1, u("1"));
        form->training.FlatButton3->click();
        form->training.FlatEdit2->setText(u("2"));
        form->training.FlatButton5->click();
        // Cleared just before the tick so that the size check below counts only the box this tick
        // raises when the drill ends.
        dialogs.systemBoxes.clear();
        // With the one question answered, this single tick ends the fixed-count drill and writes
        // the record.
        form->Timer1Timer();
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u("\n")).toStdString();
        ASSERT_EQ(dialogs.systemBoxes.size(), 1);
    }
};

TEST_F(PupilWindowTest, LogInAsksOnlyWhenPupilFoldersExist) {
    // trainingScreen says whether the log-in went on to the training panel; status is the expected
    // link text afterwards.
    struct Case {
        const char* name;
        QStringList folders;
        std::optional<PupilDialogResult> answer;  // nullopt: no dialog expected
        bool trainingScreen;
        QString status;
        QString record;  // relative to the program folder; empty: none saved
    };
    // The added pupil has no folder beforehand, yet its record lands in a folder of its name; only
    // a chosen pupil moves the record below job, and Cancel saves nothing.
    const Case cases[] = {
        {"no pupil folder", {}, std::nullopt, true, u("选择练习者"), u("job/2003-5-12-第1次.xl")},
        {"chosen pupil",
         {u("张三"), u("李四")},
         PupilDialogResult{Answer::Pupil, u("张三")},
         true,
         u("练习者：张三"),
         u("job/张三/2003-5-12-第1次.xl")},
        {"pupil added in the dialog",
         {u("张三")},
         PupilDialogResult{Answer::Pupil, u("王五")},
         true,
         u("练习者：王五"),
         u("job/王五/2003-5-12-第1次.xl")},
        {"no pupil",
         {u("张三")},
         PupilDialogResult{Answer::NoPupil, {}},
         true,
         u("选择练习者"),
         u("job/2003-5-12-第1次.xl")},
        {"cancelled",
         {u("张三")},
         PupilDialogResult{Answer::Cancel, {}},
         false,
         u("选择练习者"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the job folder from nothing and makes exactly the listed pupil
        // folders below it, so a folder created by an earlier case's save cannot leak into this
        // one.
        QDir(base.file(u("job"))).removeRecursively();
        base.mkdir(u("job"));
        for (const QString& folder : c.folders) base.mkdir(u("job/") + folder);
        // Fresh fakes clear the recorded dialogs; an answer is scripted only where the dialog is
        // expected, and the size check after the log-in catches a dialog in the no-folder case.
        dialogs = test::FakeDialogs{};
        if (c.answer) dialogs.pupilAnswers.push_back(*c.answer);
        makeForm();
        const QString recordBefore = state().RecordPath;

        logInWithCustomAmount(0, 1, u("1"));
        ASSERT_EQ(dialogs.pupilDialogs.size(), c.answer ? 1 : 0);
        if (c.answer) {
            // Sorted in Chinese order, the first selected when none was chosen before.
            const QStringList sorted =
                c.folders.size() == 2 ? QStringList{u("李四"), u("张三")} : c.folders;
            EXPECT_EQ(dialogs.pupilDialogs.first().pupils, sorted);
            EXPECT_TRUE(dialogs.pupilDialogs.first().selected.isEmpty());
        }
        // FlatPanel1 stays up and Panel1 stays hidden exactly when the log-in was stopped.
        EXPECT_EQ(!form->ui.FlatPanel1->isHidden(), !c.trainingScreen);
        EXPECT_EQ(!form->ui.Panel1->isHidden(), c.trainingScreen);
        EXPECT_EQ(linkText(), c.status);
        EXPECT_EQ(linkEnabled(), !c.trainingScreen) << "inactive exactly while a drill runs";
        if (!c.trainingScreen) {
            // "取消" stops the log-in with nothing changed; the next log-in asks again.
            EXPECT_EQ(state().RecordPath, recordBefore);
            // FlatButton1 is the log-in press; no answer is scripted for this second dialog, so
            // only the count of dialogs is checked.
            form->controls.FlatButton1->click();
            EXPECT_EQ(dialogs.pupilDialogs.size(), 2);
            continue;
        }
        form->training.FlatButton3->click();
        form->training.FlatEdit2->setText(u("2"));
        form->training.FlatButton5->click();
        form->Timer1Timer();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u("\n")).toStdString();
        EXPECT_TRUE(base.exists(c.record)) << c.record.toStdString();
        EXPECT_EQ(state().RecordPath, base.file(c.record));
        form.reset();
    }
}

TEST_F(PupilWindowTest, StatusBarLinkFollowsTheChoiceAndRestsDuringADrill) {
    base.mkdir(u("job/小明"));
    makeForm();
    HintStatusBar* bar = form->ui.StatusBar1;
    XpUrl* link = bar->pupilLink();
    EXPECT_EQ(linkText(), u("选择练习者"));
    // Right of the hint panel, right-aligned, the window font underlined, like the web link.
    EXPECT_GE(link->x(), HintStatusBar::kPanelWidth);
    EXPECT_GE(bar->width() - link->geometry().right(), 2);
    EXPECT_LE(bar->width() - link->geometry().right(), 10);
    EXPECT_EQ(link->font().family(), form->font().family());
    EXPECT_EQ(link->font().pixelSize(), form->font().pixelSize());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->textColor(), form->controls.XP_Url1->textColor());
    // Sends an enter, reads the cursor shape while hovered, then sends a leave so the next hover
    // starts from an un-hovered link; returns the shape read in between.
    const auto hover = [link] {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(link, &enter);
        const Qt::CursorShape shape = link->cursor().shape();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        return shape;
    };
    EXPECT_EQ(hover(), Qt::PointingHandCursor);

    // One scripted answer per click, taken in order: a new pupil without a folder, Cancel, no
    // pupil, then the pupil who has a folder.
    dialogs.pupilAnswers = {{Answer::Pupil, u("小红")},
                            {Answer::Cancel, {}},
                            {Answer::NoPupil, {}},
                            {Answer::Pupil, u("小明")}};
    // Cancel keeps the text of the earlier choice, so the second entry repeats the first; no pupil
    // brings back the prompt.
    const QStringList expected = {u("练习者：小红"), u("练习者：小红"), u("选择练习者"),
                                  u("练习者：小明")};
    for (const QString& text : expected) {
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(linkText(), text);
    }
    ASSERT_EQ(dialogs.pupilDialogs.size(), 4);
    // The pupil chosen last stays on offer, selected, even before it has a folder.
    EXPECT_EQ(dialogs.pupilDialogs[1].pupils, (QStringList{u("小红"), u("小明")}));  // hong, ming
    EXPECT_EQ(dialogs.pupilDialogs[1].selected, u("小红"));
    // The fourth dialog still selects the pupil chosen first: the no-pupil answer in between does
    // not clear what is offered as selected.
    EXPECT_EQ(dialogs.pupilDialogs[3].selected, u("小红"));

    // Chosen from the link: the log-in does not ask again.
    logInWithCustomAmount(0, 1, u("1"));
    EXPECT_EQ(dialogs.pupilDialogs.size(), 4);
    EXPECT_FALSE(form->ui.Panel1->isHidden());
    EXPECT_FALSE(link->isEnabled());
    EXPECT_NE(link->textColor(), form->controls.XP_Url1->textColor());  // greyed
    EXPECT_EQ(hover(), Qt::ArrowCursor);
    // Neither a click on the disabled link nor a direct call of its press handler opens a dialog
    // or changes the shown pupil.
    QTest::mouseClick(link, Qt::LeftButton);
    form->PupilLinkPress();  // a press already on its way
    EXPECT_EQ(dialogs.pupilDialogs.size(), 4);
    EXPECT_EQ(linkText(), u("练习者：小明"));
}

TEST_F(PupilWindowTest, OpenDialogStartsInThePupilsFolder) {
    base.mkdir(u("job/小明"));
    makeForm();
    form->controls.FlatButton7->click();  // no pupil chosen
    // The two answers are used by the two link clicks below; FlatButton7 opens the file dialog
    // each time, and the fake records its starting folder.
    dialogs.pupilAnswers = {{Answer::Pupil, u("小明")}, {Answer::Pupil, u("小红")}};
    QTest::mouseClick(form->ui.StatusBar1->pupilLink(), Qt::LeftButton);
    form->controls.FlatButton7->click();
    QTest::mouseClick(form->ui.StatusBar1->pupilLink(), Qt::LeftButton);
    form->controls.FlatButton7->click();  // no folder yet: the job folder
    ASSERT_EQ(dialogs.openDialogs.size(), 3);
    EXPECT_EQ(dialogs.openDialogs[0].initialDir, base.file(u("job")));
    EXPECT_EQ(dialogs.openDialogs[1].initialDir, base.file(u("job/小明")));
    EXPECT_EQ(dialogs.openDialogs[2].initialDir, base.file(u("job")));
}

TEST_F(PupilWindowTest, ClassTableNamesThePupilInItsFolderColumn) {
    // One record with a right and a wrong answer, written twice: once straight under job and once
    // in the pupil folder.
    const QByteArray record = test::countRecord({{"1+1=", 2, true}, {"2+2=", 5, false}}, 30);
    base.write(u("job/2003-5-11-第1次.xl"), record);
    base.write(u("job/小明/2003-5-11-第1次.xl"), record);
    makeForm();
    dialogs.pupilAnswers = {{Answer::Pupil, u("小明")}};
    QTest::mouseClick(form->ui.StatusBar1->pupilLink(), Qt::LeftButton);
    dialogs.saveAnswers.push_back(base.file(u("table.csv")));
    form->query.FlatButton19->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u("\n")).toStdString();
    ASSERT_EQ(dialogs.saveDialogs.size(), 1);
    // The table is written where the account keeps its documents; it holds the whole class.
    EXPECT_EQ(dialogs.saveDialogs[0].initialDir, RecordViewer::exportFolder());
    const QStringList rows = QString::fromUtf8(base.read(u("table.csv"))).split(u("\r\n"));
    ASSERT_EQ(rows.size(), 4);  // header, two records, the empty rest after the last CR LF
    // The folder column is empty for a record straight under job and holds the pupil's name for
    // one in the pupil's folder.
    EXPECT_TRUE(rows[1].startsWith(u(",2003-5-11-第1次,"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(u("小明,2003-5-11-第1次,"))) << rows[2].toStdString();
    // mid(1) drops the lone comma of the first row and mid(3) drops the two-character name with
    // its comma, leaving the same figures in both.
    EXPECT_EQ(rows[1].mid(1), rows[2].mid(3)) << "the same figures, one row each";
}

TEST_F(PupilWindowTest, SettingsMakeTheAccountThePupilAndItsFolderPrivate) {
    // The settings file picks the login account as the pupil, so no dialog appears even though
    // another pupil's folder is present.
    base.write(u("numora.conf"), "[pupils]\ndefault=account\n");
    base.mkdir(u("job/张三"));
    makeForm();
    const QString login = accountLoginName();
    ASSERT_FALSE(login.isEmpty());
    EXPECT_EQ(linkText(), u("练习者：") + login);
    drillOnce();
    EXPECT_TRUE(dialogs.pupilDialogs.isEmpty()) << "the settings chose: nothing to ask";
    const QString folder = base.file(u("job/") + login);
    EXPECT_TRUE(base.exists(u("job/") + login + u("/2003-5-12-第1次.xl")));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask 07777 keeps the permission and special bits only; 0700 means the owner alone may
    // read, write and enter the folder.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(PupilWindowTest, AnotherAccountsFolderStopsTheLogIn) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another account";
    base.mkdir(u("job/小明"));
    // The folder is handed to another user id, so the program meets a pupil folder it does not
    // own.
    ASSERT_EQ(::chown(QFile::encodeName(base.file(u("job/小明"))).constData(), 65534, 65534), 0);
    makeForm();
    dialogs.pupilAnswers = {{Answer::Pupil, u("小明")}};
    form->Timer1.setInterval(24 * 3600 * 1000);
    // The log-in spelled out: bank and mode are chosen by emitting activated, the amount answers
    // FlatButton6's question, then FlatButton1 is the log-in press.
    form->controls.FlatComboBox1->setCurrentIndex(0);
    emit form->controls.FlatComboBox1->activated(0);
    form->controls.FlatComboBox2->setCurrentIndex(1);
    emit form->controls.FlatComboBox2->activated(1);
    dialogs.inputAnswers.push_back(u("1"));
    form->controls.FlatButton6->click();
    form->controls.FlatButton1->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, u("练习者文件夹“小明”属于另一个账户，不能保存记录。"));
    EXPECT_EQ(dialogs.messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, mbOK);
    EXPECT_FALSE(form->ui.FlatPanel1->isHidden());
    EXPECT_TRUE(form->ui.Panel1->isHidden());
    EXPECT_TRUE(linkEnabled());
}

// The dialog itself, with its warnings and the name question scripted.
TEST(PupilDialogTest, ListButtonsAndAdding) {
    test::FakeDialogs messages;
    PupilDialog dialog({{u("李四"), u("张三")}, u("张三")}, nullptr, &messages);
    EXPECT_EQ(dialog.windowTitle(), u("选择练习者"));
    EXPECT_EQ(dialog.list()->currentItem()->text(), u("张三"));
    EXPECT_EQ(dialog.list()->font().family(), debianFace(u("宋体")));
    EXPECT_EQ(dialog.list()->font().pixelSize(), 16);
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), u("确定"));
    EXPECT_EQ(dialog.addButton()->text(), u("添加…"));
    EXPECT_EQ(dialog.noPupilButton()->text(), u("不记名"));
    EXPECT_EQ(dialog.cancelButton()->text(), u("取消"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Focus on the list after activation is what lets the Return press further down reach the
    // default OK button.
    EXPECT_EQ(dialog.focusWidget(), dialog.list());

    // Each broken rule is a warning and the name is offered again; Cancel ends the asking.
    QStringList offered;
    // Four scripted replies: blank, a name already listed, one with a slash, and a padded new name
    // that is accepted once trimmed.
    std::deque<std::optional<QString>> typed = {u("  "), u("张三"), u("a/b"), u(" 王五 ")};
    // askName is swapped for a script that records the text offered and returns the next reply;
    // nullopt stands for the user cancelling the question.
    dialog.askName = [&](const QString& text) {
        offered << text;
        const std::optional<QString> next = typed.front();
        typed.pop_front();
        return next;
    };
    dialog.addButton()->click();
    // Four questions: the first offers an empty name and each later one offers the rejected text
    // back; three rejections give three warnings.
    EXPECT_EQ(offered, (QStringList{QString(), u("  "), u("张三"), u("a/b")}));
    ASSERT_EQ(messages.messages.size(), 3);
    EXPECT_EQ(messages.messages[0].text, u("名字不能为空。"));
    EXPECT_EQ(messages.messages[1].text, u("已有同名的练习者。"));
    EXPECT_EQ(messages.messages[2].text, u("名字不能包含 / \\ 或控制字符，也不能以 . 开头。"));
    for (const auto& m : messages.messages) {
        EXPECT_EQ(m.kind, MsgKind::Warning);
        EXPECT_EQ(m.buttons, mbOK);
    }
    QStringList shown;
    for (int i = 0; i < dialog.list()->count(); ++i) shown << dialog.list()->item(i)->text();
    // The trimmed name is inserted in its sorted place between the two others and becomes the
    // current item.
    EXPECT_EQ(shown, (QStringList{u("李四"), u("王五"), u("张三")}));
    EXPECT_EQ(dialog.list()->currentItem()->text(), u("王五"));

    typed = {std::nullopt};
    dialog.addButton()->click();
    EXPECT_EQ(dialog.list()->count(), 3);

    // Return presses the default button and chooses the selected pupil.
    QTest::keyClick(dialog.list(), Qt::Key_Return);
    EXPECT_EQ(dialog.result().answer, Answer::Pupil);
    EXPECT_EQ(dialog.result().pupil, u("王五"));
}

TEST(PupilDialogTest, EachWayOut) {
    struct Case {
        const char* name;
        std::function<void(PupilDialog&)> act;
        Answer answer;
        QString pupil;
    };
    // Five ways out: OK and double-click give a pupil, the no-pupil button gives NoPupil without a
    // name, and Cancel and Escape give Cancel.
    const Case cases[] = {
        {"OK", [](PupilDialog& d) { d.okButton()->click(); }, Answer::Pupil, u("李四")},
        {"double-click",
         [](PupilDialog& d) {
             // The item view's own double-click, on the second row.
             emit d.list()->itemDoubleClicked(d.list()->item(1));
         },
         Answer::Pupil, u("张三")},
        {"no pupil", [](PupilDialog& d) { d.noPupilButton()->click(); }, Answer::NoPupil, {}},
        {"cancel", [](PupilDialog& d) { d.cancelButton()->click(); }, Answer::Cancel, {}},
        {"escape",
         [](PupilDialog& d) { QTest::keyClick(d.list(), Qt::Key_Escape); },
         Answer::Cancel,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeDialogs messages;
        // There is no earlier choice, so the first row is current; the double-click picks row 1
        // instead, which is why it yields the second name.
        PupilDialog dialog({{u("李四"), u("张三")}, QString()}, nullptr, &messages);
        dialog.show();
        EXPECT_EQ(dialog.list()->currentRow(), 0);
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result().answer, c.answer);
        EXPECT_EQ(dialog.result().pupil, c.pupil);
    }
    // Nothing to choose: OK cannot be pressed.
    test::FakeDialogs messages;
    PupilDialog empty({{}, QString()}, nullptr, &messages);
    EXPECT_FALSE(empty.okButton()->isEnabled());
}

}  // namespace
}  // namespace numora
