// The left-hand screens (which one is seen after each switch), the layout of every screen's
// controls and the web-update link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

#include "app/tform1.h"
#include "base/text.h"
#include "drill/drill_state.h"
#include "platform/fonts.h"
#include "tools/row_list_model.h"
#include "ui/form_layout.h"
#include "ui_support.h"
#include "widgets/flat_group_box.h"
#include "widgets/flat_style.h"
#include "widgets/xp_url.h"

namespace numora::test {
namespace {

// The three captions of the viewer button FlatButton7 differ only in their runs of blanks. The
// start caption has four and the other two have six. Every step compares the caption exactly, so a
// caption that goes back to the start spacing after a close fails the scenarios below.
const char* const kViewerStart = "查    询";  // four blanks, before the first press
const char* const kViewerClosed = "查      询";
const char* const kViewerOpen = "关      闭";

// The screens that share the left-hand spot, bottom to top of the stacking order.
QList<QWidget*> leftScreens(TForm1& f) {
    // This order must match the order of Panel2's children. Later entries are drawn over earlier
    // ones, so FlatPanel2 covers the other left-hand screens whenever it is shown. seenScreen
    // reads the list from its end for this reason.
    return {f.ui.FlatPanel3, f.ui.FlatPanel5, f.ui.FlatPanel4, f.ui.Panel1, f.ui.FlatPanel2};
}

// Every screen of the client panel, bottom to top: the left-hand ones, then the control panel.
QList<QWidget*> allScreens(TForm1& f) {
    // FlatPanel1 goes last because it sits above every left-hand screen among Panel2's children.
    // It is listed only here, so seenScreen never reports it.
    return leftScreens(f) << f.ui.FlatPanel1;
}

// The left-hand screen that is seen: the highest visible one in the stacking order.
QString seenScreen(TForm1& f) {
    // The walk goes from the top of the stack down and stops at the first screen that is not
    // hidden. isHidden reflects an explicit hide only, so the answer does not depend on whether
    // the form itself is shown.
    const QList<QWidget*> screens = leftScreens(f);
    for (auto it = screens.crbegin(); it != screens.crend(); ++it)
        if (!(*it)->isHidden()) return (*it)->objectName();
    // This is reached when every left-hand screen is hidden, as after the editor is finished with
    // a Yes.
    return QStringLiteral("none");
}

// Unlike seenScreen, this also reports screens left shown underneath the top one, in bottom-to-top
// order. A step can therefore check that, for example, the info screen stays shown under the
// welcome screen.
QStringList visibleScreens(TForm1& f) {
    QStringList names;
    for (QWidget* w : allScreens(f))
        if (!w->isHidden()) names << w->objectName();
    return names;
}

// The click is refused when a user could not make it: the button must be on screen and enabled. An
// ASSERT inside this void helper returns from click alone, so the calling test records the failure
// and carries on.
void click(QAbstractButton* button) {
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not on screen";
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
    // QTest::mouseClick sends a press and a release at the button's centre, so handlers tied to
    // either event run.
    QTest::mouseClick(button, Qt::LeftButton);
}

// A user's pick of a drop-down row.
void pick(QComboBox* box, int row) {
    // setCurrentIndex alone does not emit activated, the signal reserved for a user's choice. The
    // signal is therefore emitted by hand so that handlers connected to it run as they would after
    // a real pick.
    box->setCurrentIndex(row);
    emit box->activated(row);
}

// Each test starts from a freshly built, shown form. Before the form is built, a one-question bank
// named make and the record file job/r.xl are written, so both are in place when the form is made.
class ScreensTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        writeBank(QStringLiteral("make"), {"1+1="}, {"2"});
        base.write(QStringLiteral("job/r.xl"), gbk("第1题    3×5=15    √\r\n"));
        build();
    }

    // The old form is dropped before a new one is made, so each scenario loop starts every case
    // from the initial screens. The exposure wait makes geometry and isVisible, which click relies
    // on, reflect a real window.
    void build() {
        form.reset();
        makeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Each value is one user action. perform maps it to the dialog answer it needs, if any, and to
    // the button it presses.
    enum class Act {
        OpenRecord,
        ViewerCancel,
        ViewerFail,
        ViewerPress,
        Editor,
        FinishYes,
        FinishNo,
        EditorCancel,
        Info,
        LogIn
    };

    // Dialog answers are queued before the click, so the dialog the click opens finds them.
    // ViewerCancel queues no file answer, and the scenario expects one dialog opened and the
    // viewer left closed. ViewerPress also queues nothing: it is only used while a record is open,
    // and the button then closes the viewer without asking.
    void perform(Act act) {
        TForm1& f = *form;
        switch (act) {
            case Act::OpenRecord:
                dialogs.openAnswers.push_back(base.file(QStringLiteral("job/r.xl")));
                click(f.controls.FlatButton7);
                break;
            case Act::ViewerFail:
                dialogs.openAnswers.push_back(base.file(QStringLiteral("job/missing.xl")));
                click(f.controls.FlatButton7);
                break;
            case Act::ViewerCancel:
            case Act::ViewerPress:
                click(f.controls.FlatButton7);
                break;
            case Act::Editor:
                click(f.controls.FlatButton8);
                break;
            // FinishYes and FinishNo differ only in the answer queued for the confirmation box
            // raised by FlatButton16.
            case Act::FinishYes:
                dialogs.messageAnswers.push_back(ModalResult::Yes);
                click(f.editor.FlatButton16);
                break;
            case Act::FinishNo:
                dialogs.messageAnswers.push_back(ModalResult::No);
                click(f.editor.FlatButton16);
                break;
            case Act::EditorCancel:
                click(f.editor.FlatButton17);
                break;
            case Act::Info:
                click(f.controls.XP_Button1);
                break;
            // Logging in takes the first row of each of the three drop-downs and then presses
            // FlatButton1.
            case Act::LogIn:
                pick(f.controls.FlatComboBox1, 0);
                pick(f.controls.FlatComboBox2, 0);
                pick(f.controls.FlatComboBox3, 0);
                click(f.controls.FlatButton1);
                break;
        }
    }
};

// Qt draws later siblings over earlier ones; the six screens must be siblings in the table's
// order, and at any point the topmost visible one must take the mouse.
TEST_F(ScreensTest, StackingOrderDecidesWhichScreenIsOnTop) {
    TForm1& f = *form;
    const QList<QWidget*> screens = allScreens(f);
    // children() keeps siblings in stacking order, with later entries drawn on top. Comparing
    // neighbouring indexes therefore checks the whole order leftScreens promises.
    const QObjectList siblings = f.Panel2->children();
    for (int i = 0; i + 1 < screens.size(); ++i) {
        ASSERT_EQ(screens[i]->parentWidget(), f.Panel2);
        EXPECT_LT(siblings.indexOf(screens[i]), siblings.indexOf(screens[i + 1]))
            << screens[i]->objectName().toStdString() << " is not below "
            << screens[i + 1]->objectName().toStdString();
    }
    // A point in the shared left spot and one where the training screen meets the control panel.
    for (const QPoint point : {QPoint(200, 100), QPoint(500, 100)}) {
        // All six screens are shown again at the start of each point, so each pass begins with the
        // fullest stack.
        for (QWidget* w : screens) w->show();
        // Each round takes the last visible screen in the list whose rectangle holds the point,
        // checks that the hit test lands on it, and then hides it to uncover the next one down.
        // The loop ends once no visible screen covers the point.
        for (;;) {
            QWidget* expected = nullptr;
            for (QWidget* w : screens)
                if (!w->isHidden() && w->geometry().contains(point)) expected = w;
            if (!expected) break;
            QWidget* hit = f.Panel2->childAt(point);
            // childAt returns the deepest child under the point, so a control inside the expected
            // screen counts as a hit on that screen.
            ASSERT_TRUE(hit == expected || expected->isAncestorOf(hit))
                << "at " << point.x() << "," << point.y() << " expected "
                << expected->objectName().toStdString();
            expected->hide();
        }
    }
}

TEST_F(ScreensTest, SwitchesShowTheRightScreen) {
    // Each expected list pairs one left-hand screen with the control panel FlatPanel1, which stays
    // shown in every step of these scenarios.
    const QStringList welcome{"FlatPanel2", "FlatPanel1"};
    const QStringList query{"FlatPanel3", "FlatPanel1"};
    const QStringList info{"FlatPanel5", "FlatPanel1"};
    const QStringList editor{"FlatPanel4", "FlatPanel1"};
    struct Step {
        Act act;
        QStringList visible;  // bottom to top
        const char* seen;
        const char* caption;  // of the viewer button
    };
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    // Two of these scenarios expect two left-hand screens to be shown at once. After a record is
    // opened and the info or editor screen is brought up, pressing the viewer shows the welcome
    // screen over it without hiding it. seenScreen then names FlatPanel2 because it is higher in
    // the stack.
    const Scenario scenarios[] = {
        {"viewer opens, closes and opens again",
         {{Act::OpenRecord, query, "FlatPanel3", kViewerOpen},
          {Act::ViewerPress, welcome, "FlatPanel2", kViewerClosed},
          {Act::OpenRecord, query, "FlatPanel3", kViewerOpen}}},
        {"viewer dialog cancelled", {{Act::ViewerCancel, welcome, "FlatPanel2", kViewerStart}}},
        {"viewer read fails", {{Act::ViewerFail, welcome, "FlatPanel2", kViewerStart}}},
        {"viewer read fails while a screen is up",
         {{Act::Info, info, "FlatPanel5", kViewerStart},
          {Act::ViewerFail, info, "FlatPanel5", kViewerStart}}},
        {"info, editor, info",
         {{Act::Info, info, "FlatPanel5", kViewerStart},
          {Act::Editor, editor, "FlatPanel4", kViewerStart},
          {Act::Info, info, "FlatPanel5", kViewerStart}}},
        {"record, info, viewer: welcome over the info screen",
         {{Act::OpenRecord, query, "FlatPanel3", kViewerOpen},
          {Act::Info, info, "FlatPanel5", kViewerOpen},
          {Act::ViewerPress,
           {"FlatPanel5", "FlatPanel2", "FlatPanel1"},
           "FlatPanel2",
           kViewerClosed}}},
        {"record, editor, viewer: welcome over the editor",
         {{Act::OpenRecord, query, "FlatPanel3", kViewerOpen},
          {Act::Editor, editor, "FlatPanel4", kViewerOpen},
          {Act::ViewerPress,
           {"FlatPanel4", "FlatPanel2", "FlatPanel1"},
           "FlatPanel2",
           kViewerClosed}}},
        {"record, editor cancelled, viewer closes without a dialog",
         {{Act::OpenRecord, query, "FlatPanel3", kViewerOpen},
          {Act::Editor, editor, "FlatPanel4", kViewerOpen},
          {Act::EditorCancel, welcome, "FlatPanel2", kViewerOpen},
          {Act::ViewerPress, welcome, "FlatPanel2", kViewerClosed}}},
        {"editor finished leaves the spot empty",
         {{Act::Editor, editor, "FlatPanel4", kViewerStart},
          {Act::FinishYes, {"FlatPanel1"}, "none", kViewerStart}}},
        {"editor finish refused",
         {{Act::Editor, editor, "FlatPanel4", kViewerStart},
          {Act::FinishNo, editor, "FlatPanel4", kViewerStart}}},
        {"editor cancelled",
         {{Act::Editor, editor, "FlatPanel4", kViewerStart},
          {Act::EditorCancel, welcome, "FlatPanel2", kViewerStart}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        build();
        // The fake dialogs are reset together with the form, so no queued answer, dialog count or
        // error carries over from the previous scenario.
        dialogs = FakeDialogs{};
        EXPECT_EQ(seenScreen(*form), "FlatPanel2");
        EXPECT_EQ(form->controls.FlatButton7->text(), u(kViewerStart));
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            // The count is taken before the step, so only the file dialogs opened by this step are
            // compared.
            const qsizetype dialogsBefore = dialogs.openDialogs.size();
            perform(step.act);
            EXPECT_EQ(visibleScreens(*form), step.visible);
            EXPECT_EQ(seenScreen(*form), step.seen);
            EXPECT_EQ(form->controls.FlatButton7->text(), u(step.caption));
            // Only these three actions ask for a file. ViewerPress is always taken while the
            // viewer is open, so it closes without a dialog.
            const bool asks = step.act == Act::OpenRecord || step.act == Act::ViewerCancel ||
                              step.act == Act::ViewerFail;
            EXPECT_EQ(dialogs.openDialogs.size() - dialogsBefore, asks ? 1 : 0);
        }
        // Only the read failure reports anything.
        const bool failed = std::any_of(scenario.steps.begin(), scenario.steps.end(),
                                        [](const Step& s) { return s.act == Act::ViewerFail; });
        // The joined errors go into the failure message, so an unexpected report shows its text.
        EXPECT_EQ(dialogs.errors.size(), failed ? 1 : 0)
            << dialogs.errors.join(u(" | ")).toStdString();
    }
}

TEST_F(ScreensTest, LogInFromAnyStateShowsOnlyTheTrainingScreen) {
    // Each state is reached by replaying its actions on a fresh form. Two of the states leave two
    // left-hand screens shown at once, as in the switch scenarios.
    const std::vector<std::pair<const char*, std::vector<Act>>> states = {
        {"start", {}},
        {"record open", {Act::OpenRecord}},
        {"info", {Act::Info}},
        {"editor", {Act::Editor}},
        {"welcome over info", {Act::OpenRecord, Act::Info, Act::ViewerPress}},
        {"welcome over editor", {Act::OpenRecord, Act::Editor, Act::ViewerPress}},
        {"editor finished", {Act::Editor, Act::FinishYes}},
    };
    for (const auto& [name, acts] : states) {
        SCOPED_TRACE(name);
        build();
        for (Act act : acts) perform(act);
        perform(Act::LogIn);
        // Logging in hides the control panel FlatPanel1 as well, not just the other left-hand
        // screens.
        EXPECT_EQ(visibleScreens(*form), QStringList{"Panel1"});
        EXPECT_EQ(seenScreen(*form), "Panel1");
    }
}

// ---------------------------------------------------------------- layout

struct ControlLayout {
    const char* name;
    QWidget* widget;
    // An empty optional skips the check. An engaged empty string requires the text to be empty, as
    // for the edits.
    std::optional<QString> text;
    std::optional<QString> hint;
    // A null family skips the whole font check, so pixels and bold are only compared when a family
    // is given.
    const char* family = nullptr;
    int pixels = 0;
    bool bold = false;
    // The default QColor is invalid, which skips the colour check.
    QColor color = QColor();  // text colour, when the layout names one
    // Unlike the optional fields, hidden and disabled are checked on every row. The defaults
    // require the control to be shown and enabled.
    bool hidden = false;
    bool disabled = false;
};

// The widget kinds are tried in turn. Any other kind yields a marker that matches no expected
// text, so a row that names a text for such a widget fails instead of passing silently.
QString textOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* box = qobject_cast<FlatGroupBox*>(w)) return box->caption();
    return QStringLiteral("<no text>");
}

// Labels draw their text with the WindowText role, while edits and memos use Text. Every widget
// that is not a label is read through Text.
QColor textColorOf(QWidget* w) {
    return w->palette().color(qobject_cast<QLabel*>(w) ? QPalette::WindowText : QPalette::Text);
}

TEST_F(ScreensTest, ControlsHaveTheirPlacesTextsFontsAndHints) {
    TForm1& f = *form;
    const QColor green(0, 128, 0), blue(0, 0, 255), red(255, 0, 0);
    const char* kai = "楷体_GB2312";
    const char* song = "宋体";
    const std::optional<QString> any;
    // Rows are filled by position: name, widget, text, hint, family, pixels, bold, color, hidden,
    // disabled. For example, FlatEdit2's trailing false, true means shown but disabled.
    // FlatButton5's QColor(), true means hidden with no colour check.
    const std::vector<ControlLayout> layout = {
        // training screen
        {"Label6", f.training.Label6, any, any, kai, 24, true},
        {"Label7", f.training.Label7, any, any, kai, 20, false, green},
        {"FlatGroupBox1", f.training.FlatGroupBox1, u("信息栏目"), u("训练信息")},
        {"Label11", f.training.Label11, any, any, song, 16},
        {"Label15", f.training.Label15, any, any, song, 16, false, green},
        {"Label12", f.training.Label12, any, any, song, 16},
        {"Label16", f.training.Label16, any, any, song, 16, false, green},
        {"Label13", f.training.Label13, any, any, song, 16},
        {"Label17", f.training.Label17, any, any, song, 16, false, green},
        {"Label14", f.training.Label14, any, any, song, 16},
        {"Label18", f.training.Label18, any, any, song, 16, false, green},
        {"Label4", f.training.Label4, u("题目"), u("出示题目"), kai, 29, true, blue},
        {"Label1", f.training.Label1, u("答案"), any, song, 14},
        {"FlatEdit2", f.training.FlatEdit2, u(""), u("输入答案"), song, 29, false, red, false,
         true},
        {"FlatButton5", f.training.FlatButton5, u("下一题"), any, nullptr, 0, false, QColor(),
         true},
        {"FlatButton3", f.training.FlatButton3, u("开始训练"), any},
        {"FlatButton4", f.training.FlatButton4, u("结束训练"), u("结束训练")},
        {"FlatMemo1", f.training.FlatMemo1, any, any, nullptr, 0, false, QColor(), true},
        // query screen
        {"Label8", f.query.Label8, u("查询窗口"), any, song, 16, false, green},
        {"FlatMemo2", f.query.FlatMemo2, any, u("训练过程"), song, 19},
        // editor screen
        {"Label9", f.editor.Label9, u("题目"), any},
        {"Label10", f.editor.Label10, u("答案"), any},
        {"ListBox7", f.editor.ListBox7, any, u("题库所有题目")},
        {"ListBox8", f.editor.ListBox8, any, u("答案")},
        {"FlatEdit6", f.editor.FlatEdit6, u(""), u("当前题目")},
        {"Label19", f.editor.Label19, u("="), any, song, 19, true},
        {"FlatEdit7", f.editor.FlatEdit7, u(""), u("当前题目答案")},
        {"FlatButton13", f.editor.FlatButton13, u("添加"), u("添加题目")},
        {"FlatButton14", f.editor.FlatButton14, u("修改"), u("修改题目"), nullptr, 0, false,
         QColor(), false, true},
        {"FlatButton15", f.editor.FlatButton15, u("删除"), u("删除题目"), nullptr, 0, false,
         QColor(), false, true},
        {"FlatButton16", f.editor.FlatButton16, u("完成"), u("完成自制题库")},
        {"FlatButton17", f.editor.FlatButton17, u("取消"), u("取消题库自制")},
        {"FlatButton11", f.editor.FlatButton11, u("×"), u("添加乘号")},
        {"FlatButton12", f.editor.FlatButton12, u("÷"), u("添加除号")},
        // info screen
        {"FlatPanel5", f.ui.FlatPanel5, any, u("编制题库窗口"), nullptr, 0, false, QColor(), true},
        {"FlatPanel7", f.info.FlatPanel7, any, u("版权申明")},
        {"Image2", f.info.Image2, any, any},
        {"Label29", f.info.Label29, u("Numora－单机版"), any},
        {"FlatMemo3", f.info.FlatMemo3, any, u("软件介绍"), song, 14, false, green},
    };
    for (const ControlLayout& c : layout) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        // geometry() is in the parent's coordinates, so a correct rectangle also depends on the
        // parents checked after the loop.
        EXPECT_EQ(c.widget->geometry(), formRect(QString::fromLatin1(c.name)));
        if (c.text) EXPECT_EQ(textOf(c.widget), *c.text);
        if (c.hint) EXPECT_EQ(c.widget->toolTip(), *c.hint);
        if (c.family) {
            // The font is compared with the installed face that debianFace maps the layout name
            // to, not with the layout name itself.
            EXPECT_EQ(c.widget->font().family(), debianFace(u(c.family)));
            EXPECT_EQ(c.widget->font().pixelSize(), c.pixels);
            EXPECT_EQ(c.widget->font().bold(), c.bold);
        }
        if (c.color.isValid()) EXPECT_EQ(textColorOf(c.widget), c.color);
        EXPECT_EQ(c.widget->isHidden(), c.hidden);
        EXPECT_EQ(c.widget->isEnabled(), !c.disabled);
    }
    // The parts that a table row cannot say.
    EXPECT_EQ(f.training.Label6->parentWidget(), f.ui.Panel1);
    EXPECT_EQ(f.training.Label11->parentWidget(), f.training.FlatGroupBox1);
    EXPECT_EQ(f.query.Label8->parentWidget(), f.ui.FlatPanel3);
    EXPECT_EQ(f.editor.ListBox7->parentWidget(), f.ui.FlatPanel4);
    EXPECT_EQ(f.info.FlatPanel7->parentWidget(), f.ui.FlatPanel5);
    EXPECT_EQ(f.info.Image2->parentWidget(), f.info.FlatPanel7);
    EXPECT_EQ(f.info.FlatMemo3->parentWidget(), f.ui.FlatPanel5);
    EXPECT_EQ(f.info.Image2->pixmap().size(), QSize(32, 32));
    EXPECT_TRUE(f.training.FlatMemo1->isReadOnly());
    EXPECT_EQ(f.training.FlatMemo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Only the vertical bar is forced on the training memo. The query memo below forces both bars.
    EXPECT_NE(f.training.FlatMemo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(f.query.FlatMemo2->isReadOnly());
    EXPECT_EQ(f.query.FlatMemo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.query.FlatMemo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(f.info.FlatMemo3->isReadOnly());
}

// Each font name of the layout is drawn with an installed Debian face, whether a font is
// built with the face itself or still carries the layout's name.
TEST(LayoutFonts, EveryLayoutNameResolvesToItsInstalledFace) {
    const struct {
        const char* layoutFamily;
        const char* face;
    } cases[] = {
        {"楷体_GB2312", "AR PL UKai CN"},
        {"宋体", "AR PL UMing CN"},
        {"MS Sans Serif", "WenQuanYi Zen Hei"},
        {"Arial", "WenQuanYi Zen Hei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layoutFamily);
        EXPECT_EQ(debianFace(u(c.layoutFamily)), u(c.face));
        EXPECT_EQ(QFontInfo(layoutFont(c.layoutFamily, 16)).family(), u(c.face));
        EXPECT_EQ(QFontInfo(QFont(u(c.layoutFamily))).family(), u(c.face));
    }
    // A name missing from the mapping passes through unchanged.
    EXPECT_EQ(debianFace(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
}

TEST_F(ScreensTest, InfoTextHasItsThirtyTwoLines) {
    const QStringList expected = {
        u("    系统简介"),
        u(""),
        u("—  Numora  —"),
        u("版本：网络版 V1.0 "),
        u("      单机版 V1.0"),
        u(""),
        u("比赛使用范围："),
        u("1、自制题库"),
        u("2、20以内一步加减法"),
        u("3、20以内二步加减法"),
        u("4、百以内一步加减法"),
        u("5、百以内二步加减法"),
        u("6、万以内加减"),
        u("7、表内乘除法"),
        u("8、万以内乘除法"),
        u("9、万以内四则混合运算"),
        u("10、一位数乘两位数"),
        u("11、小数加减法"),
        u("12、小数乘除法"),
        u(""),
        u("安装要求："),
        u("Microsoft "),
        u("Windows 95及其以上版本。"),
        u(""),
        u("软件特色："),
        u("1、训练情况所见即所得；"),
        u("2、家长、孩子可查阅训练"),
        u("过程；"),
        u("3、教师可自由升级题库；"),
        u("4、免除家长的出题和批改"),
        u("工作；"),
        u("5、节省成本及纸张。"),
    };
    // This check guards the table itself, so a row dropped from it cannot make both sides shrink
    // together.
    ASSERT_EQ(expected.size(), 32);
    // Each line of plain text is one block, so 32 blocks means 32 lines. The split then compares
    // every line exactly, including blank lines and trailing spaces.
    EXPECT_EQ(form->info.FlatMemo3->blockCount(), 32);
    EXPECT_EQ(form->info.FlatMemo3->toPlainText().split(QLatin1Char('\n')), expected);
}

// ---------------------------------------------------------------- web-update link

class WebLinkTest : public ScreensTest {
  protected:
    // The variable is saved and cleared before the form is built, so each test starts from the
    // default update address whatever the shell sets. qgetenv gives an empty value both for an
    // unset and an empty variable, hence the separate flag.
    void SetUp() override {
        m_savedUrl = qgetenv("NUMORA_UPDATE_URL");
        m_hadUrl = qEnvironmentVariableIsSet("NUMORA_UPDATE_URL");
        qunsetenv("NUMORA_UPDATE_URL");
        ScreensTest::SetUp();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        // The variable is put back as it was, and removed again if it was unset before.
        if (m_hadUrl)
            qputenv("NUMORA_UPDATE_URL", m_savedUrl);
        else
            qunsetenv("NUMORA_UPDATE_URL");
    }

    // Enter and leave events are sent straight to the link rather than moving the real cursor, so
    // the outcome does not depend on where the mouse is.
    void hover(bool inside) {
        XpUrl* link = form->controls.XP_Url1;
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(link, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(link, &leave);
        }
    }

  private:
    QByteArray m_savedUrl;
    bool m_hadUrl = false;
};

TEST_F(WebLinkTest, UnderlinedRedUnderTheMouseAndPurpleOnceUsed) {
    XpUrl* link = form->controls.XP_Url1;
    const auto colour = [link] { return link->palette().color(QPalette::WindowText); };
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->text(), u("网络升级"));
    // An unused link that is not under the mouse is neither the hover red nor the used purple.
    EXPECT_NE(colour(), colorRed());
    EXPECT_NE(colour(), colorPurple());

    hover(true);
    EXPECT_EQ(colour(), colorRed());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // The press is what uses the link. It stays red while the mouse is still over it, and turns
    // purple only on leaving.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(colour(), colorRed());  // still under the mouse
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
    hover(false);
    EXPECT_EQ(colour(), colorPurple());
    hover(true);
    EXPECT_EQ(colour(), colorRed());
    hover(false);
    EXPECT_EQ(colour(), colorPurple());
    EXPECT_TRUE(link->font().underline());
}

TEST_F(WebLinkTest, EveryButtonPressOpensTheUpdateAddress) {
    XpUrl* link = form->controls.XP_Url1;
    const QUrl address(updateUrl());
    ASSERT_TRUE(address.scheme() == u("http") || address.scheme() == u("https"))
        << updateUrl().toStdString();

    // A right-button press opens the address too. Opening happens on the press, so the release
    // that follows must add nothing.
    QTest::mousePress(link, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(link->used());
    EXPECT_EQ(urls.opened, QList<QUrl>{address});
    QTest::mouseRelease(link, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(urls.opened.size(), 1) << "a release opens nothing";

    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(urls.opened.size(), 2);

    // A double click is a press, a release, a second press and a release.
    const QPointF at(5, 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, link->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, {});
    QMouseEvent up(QEvent::MouseButtonRelease, at, link->mapToGlobal(at), Qt::LeftButton,
                   Qt::NoButton, {});
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::sendEvent(link, &up);
    QApplication::sendEvent(link, &dbl);
    QApplication::sendEvent(link, &up);
    EXPECT_EQ(urls.opened.size(), 4);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();
}

TEST_F(WebLinkTest, EnvironmentChoosesTheAddress) {
    // The variable is set after the form was built, so it must be read at the moment of the press.
    qputenv("NUMORA_UPDATE_URL", "http://updates.example.org/numora?v=1");
    QTest::mousePress(form->controls.XP_Url1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(urls.opened, QList<QUrl>{QUrl(u("http://updates.example.org/numora?v=1"))});
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(WebLinkTest, OnlyWebAddressesAreOpened) {
    // Only http and https addresses with a host open, and the scheme is matched without regard to
    // case. A refused address opens nothing, reports exactly one error, and still marks the link
    // used.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/numora", true},
        {"HTTP://example.org/", true},
        {"ftp://example.org/numora", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"www.example.org", false},
        {"http:no-host", false},
    };
    for (const auto& [address, opens] : cases) {
        SCOPED_TRACE(address);
        // Each case gets a fresh form, fresh fakes and an empty opened list, and the variable is
        // set afterwards for the press to read.
        build();
        dialogs = FakeDialogs{};
        urls.opened.clear();
        qputenv("NUMORA_UPDATE_URL", address);
        QTest::mousePress(form->controls.XP_Url1, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(urls.opened.size(), opens ? 1 : 0);
        EXPECT_EQ(dialogs.errors.size(), opens ? 0 : 1);
        if (opens) EXPECT_EQ(urls.opened.front(), QUrl(u(address)));
        EXPECT_TRUE(form->controls.XP_Url1->used());
    }
}

TEST_F(WebLinkTest, BrowserFailureShowsTheErrorBoxAndTheLinkStaysUsed) {
    // With the opener set to fail, the address is still handed over once, an error naming it is
    // reported, and the link keeps its used purple after the mouse leaves.
    urls.succeed = false;
    QTest::mousePress(form->controls.XP_Url1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(urls.opened.size(), 1);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().contains(updateUrl()))
        << dialogs.errors.front().toStdString();
    EXPECT_TRUE(form->controls.XP_Url1->used());
    hover(false);
    EXPECT_EQ(form->controls.XP_Url1->palette().color(QPalette::WindowText), colorPurple());
}

}  // namespace
}  // namespace numora::test
