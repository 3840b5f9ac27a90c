/*
 * Checks the main window as it stands right after start-up: the frameless frame and how it paints,
 * its resize bands and resize arithmetic, the stacked screens and welcome picture, the control
 * panel's captions, hints, lists and tab order, the first drill state and record file name, and
 * the hints shown in the status bar. StartupTest builds a fresh form in SetUp through the shared
 * FormTest fixture. Tests that need painting, focus or real mouse input call showForm first, and
 * HintTest always does. Layout checks compare against test::formRect by object name, so each
 * widget's object name must match its entry in the layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <optional>

#include "app/hint_tracker.h"
#include "app/status_bar.h"
#include "app/window_frame.h"
#include "base/text.h"
#include "drill/drill_state.h"
#include "ui/form_layout.h"
#include "ui/ui_support.h"
#include "widgets/ant_label.h"
#include "widgets/flat_style.h"
#include "widgets/framed_image.h"

namespace numora {
namespace {

// Reads the text the user sees for the three widget kinds the control panel holds: a button's
// text, a combo box's current text and a label's text. Any other widget gives an empty string,
// which would make a caption check fail.
QString captionOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return {};
}

class StartupTest : public test::FormTest {
  protected:
    // Every test starts from a newly built form, so each one sees the start-up state whatever an
    // earlier test did.
    void SetUp() override {
        FormTest::SetUp();
        makeForm();
    }

    // Shows the window and waits until it can take mouse events.
    void showForm() {
        form->show();
        // Without this wait, grabs and QTest mouse events could reach a window that is not yet
        // mapped. A failed ASSERT here only leaves showForm, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
};

// ---------------------------------------------------------------- window and frame

TEST_F(StartupTest, WindowIsFramelessCentredAndCaptioned) {
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->size(), QSize(674, 424));
    EXPECT_EQ(form->windowTitle().toStdString(), std::string("Numora V1.0 －单机版"));
    // What task bars show is the application's title.
    EXPECT_EQ(form->windowIconText().toStdString(), std::string("Numora－单机版"));
    // Centred: equal space left and right, above and below (the odd pixel goes right and down).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer division drops the odd pixel from the left and top margins. On a 1921 x 1080 area at
    // the origin, x is (1921 - 674) / 2 = 623, which leaves 624 pixels on the right; y is (1080 -
    // 424) / 2 = 328.
    EXPECT_EQ(form->pos(), QPoint(screen.x() + (screen.width() - 674) / 2,
                                  screen.y() + (screen.height() - 424) / 2))
        << "at " << form->x() << "," << form->y() << " on a screen of " << screen.width() << "x"
        << screen.height();
    EXPECT_EQ(form->XP_Form1->geometry(), QRect(0, 0, 674, 424));
    EXPECT_EQ(form->Panel2->parentWidget(), form->XP_Form1);
    // The client panel leaves 3 pixels of frame on the left, right and bottom and 29 at the top
    // for the caption strip: 674 - 3 - 3 = 668 wide and 424 - 29 - 3 = 392 high.
    EXPECT_EQ(form->Panel2->geometry(), QRect(3, 29, 668, 392));
}

TEST_F(StartupTest, FramePaintsCreamBorderAndShadowedCaption) {
    showForm();
    form->activateWindow();
    // The caption colour depends on whether the window is active, so the grab must wait until it
    // is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QImage frame = form->XP_Form1->grab().toImage();
    // The border between the window edge and the client panel is cream.
    for (const QPoint p : {QPoint(1, 200), QPoint(2, 200), QPoint(672, 200), QPoint(300, 422)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(QColor(frame.pixel(p)), QColor(248, 246, 230));
    }

    // The caption: full white pixels of the text and full black ones of its shadow.
    const int textRight = form->XP_Form1->helpButton()->x();
    // Counts pixels of exactly one colour in the caption strip, from x 28 up to the help button,
    // so the caption buttons are left out of the count.
    const auto countColour = [&](const QImage& img, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < WindowFrame::kCaptionHeight; ++y)
            for (int x = 28; x < textRight; ++x)
                if (QColor(img.pixel(x, y)) == colour) ++n;
        return n;
    };
    EXPECT_EQ(form->XP_Form1->captionTextColor(), QColor(Qt::white));
    EXPECT_GT(countColour(frame, Qt::white), 20);
    // The thresholds are loose on purpose. They only show that both the text and its shadow are
    // drawn, whatever the font.
    EXPECT_GE(countColour(frame, Qt::black), 5);
    // The shadow lies one pixel right and down: below-right of the text's edge pixels.
    int belowRight = 0, aboveLeft = 0;
    // Starting at 1 and stopping one short keeps the x ± 1 and y ± 1 neighbours inside the caption
    // strip and the image.
    for (int y = 1; y < WindowFrame::kCaptionHeight - 1; ++y)
        for (int x = 29; x < textRight - 1; ++x) {
            if (QColor(frame.pixel(x, y)) != QColor(Qt::white)) continue;
            if (QColor(frame.pixel(x + 1, y + 1)) == QColor(Qt::black)) ++belowRight;
            if (QColor(frame.pixel(x - 1, y - 1)) == QColor(Qt::black)) ++aboveLeft;
        }
    EXPECT_GT(belowRight, 0);
    // Black pixels can also touch the text by chance. Requiring more below-right neighbours than
    // above-left ones pins the direction of the shadow's offset.
    EXPECT_GT(belowRight, aboveLeft);

    // Another window takes the focus: the caption turns light grey.
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(form->XP_Form1->captionTextColor(), QColor(212, 208, 200));
    const QImage inactive = form->XP_Form1->grab().toImage();
    // No white pixel is left at all, so the whole caption was repainted in grey. The black count
    // still holds, so the shadow stays when the window is inactive.
    EXPECT_EQ(countColour(inactive, Qt::white), 0);
    EXPECT_GT(countColour(inactive, QColor(212, 208, 200)), 20);
    EXPECT_GE(countColour(inactive, Qt::black), 5);
}

TEST_F(StartupTest, MinimiseAndHelpButtons) {
    showForm();
    const QRect before = form->geometry();
    // The help button must leave everything as it was: no move or resize, no minimising, no dialog
    // or system box, and no termination.
    form->XP_Form1->helpButton()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->geometry(), before);
    EXPECT_TRUE(form->ui.FlatPanel2->isVisible());
    EXPECT_TRUE(form->ui.FlatPanel1->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.systemBoxes.isEmpty());
    EXPECT_EQ(terminations, 0);

    form->XP_Form1->minimizeButton()->click();
    EXPECT_TRUE(form->isMinimized());
    EXPECT_EQ(terminations, 0);
}

TEST_F(StartupTest, ResizeBandsAreFiveLeftTopAndFourRightBottom) {
    const WindowFrame* frame = form->XP_Form1;
    // A default-built Qt::Edges is empty, which stands for a point outside every resize band.
    const Qt::Edges none;
    struct Case {
        QPoint pos;
        Qt::Edges edges;
    };
    // The rows pin the band widths. The left and top bands cover 0 to 4, five pixels each. The
    // right and bottom bands cover 670 to 673 and 420 to 423, four pixels of the 674 x 424 window
    // each. Corner points give two edges, and points just outside the window give none.
    const Case cases[] = {
        {{0, 200}, Qt::LeftEdge},
        {{4, 200}, Qt::LeftEdge},
        {{5, 200}, none},
        {{300, 0}, Qt::TopEdge},
        {{300, 4}, Qt::TopEdge},
        {{300, 5}, none},
        {{669, 200}, none},
        {{670, 200}, Qt::RightEdge},
        {{673, 200}, Qt::RightEdge},
        {{300, 419}, none},
        {{300, 420}, Qt::BottomEdge},
        {{300, 423}, Qt::BottomEdge},
        {{2, 2}, Qt::LeftEdge | Qt::TopEdge},
        {{672, 422}, Qt::RightEdge | Qt::BottomEdge},
        {{672, 1}, Qt::RightEdge | Qt::TopEdge},
        {{1, 422}, Qt::LeftEdge | Qt::BottomEdge},
        {{674, 200}, none},
        {{-1, 200}, none},
        {{300, 424}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        EXPECT_EQ(frame->edgesAt(c.pos), c.edges);
    }
}

// resizedGeometry is static, so the arithmetic is tested with no window at all.
TEST(WindowFrameGeometry, ResizedGeometryFollowsEdgesAndKeepsMinimum) {
    const QRect start(100, 50, 674, 424);
    struct Case {
        const char* name;
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    };
    // As a worked row, the left edge moved by 1000 clamps the width to 100, and x becomes 100 +
    // 674 - 100 = 674. The right edge stays at 773 as before. The top case works the same way and
    // gives y = 50 + 424 - 100 = 374. The unused part of each delta is ignored, such as the y of a
    // left drag.
    const Case cases[] = {
        {"right grows", Qt::RightEdge, {30, 99}, QRect(100, 50, 704, 424)},
        {"bottom shrinks", Qt::BottomEdge, {7, -24}, QRect(100, 50, 674, 400)},
        {"left moves the left side only", Qt::LeftEdge, {20, 5}, QRect(120, 50, 654, 424)},
        {"top moves the top side only", Qt::TopEdge, {5, -10}, QRect(100, 40, 674, 434)},
        {"corner", Qt::RightEdge | Qt::BottomEdge, {126, 176}, QRect(100, 50, 800, 600)},
        {"right stops at 100", Qt::RightEdge, {-1000, 0}, QRect(100, 50, 100, 424)},
        {"bottom stops at 100", Qt::BottomEdge, {0, -1000}, QRect(100, 50, 674, 100)},
        {"left stops at 100, right side stays", Qt::LeftEdge, {1000, 0}, QRect(674, 50, 100, 424)},
        {"top stops at 100, bottom side stays", Qt::TopEdge, {0, 1000}, QRect(100, 374, 674, 100)},
        {"exactly 100", Qt::RightEdge, {-574, 0}, QRect(100, 50, 100, 424)},
        {"no edges", Qt::Edges(), {40, 40}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFrame::resizedGeometry(start, c.edges, c.delta), c.expected);
    }
}

// The screens keep their places; only the status bar follows the bottom edge and width.
void expectScreensInPlace(TForm1& form) {
    // The status bar is left out of this list because it is the one child that follows the
    // window's size.
    for (QWidget* screen :
         {static_cast<QWidget*>(form.ui.FlatPanel3), static_cast<QWidget*>(form.ui.FlatPanel5),
          static_cast<QWidget*>(form.ui.FlatPanel4), static_cast<QWidget*>(form.ui.Panel1),
          static_cast<QWidget*>(form.ui.FlatPanel2), static_cast<QWidget*>(form.ui.FlatPanel1)}) {
        SCOPED_TRACE(screen->objectName().toStdString());
        EXPECT_EQ(screen->geometry(), test::formRect(screen->objectName()));
    }
}

TEST_F(StartupTest, ResizeMovesOnlyTheStatusBar) {
    showForm();
    form->resize(800, 600);
    EXPECT_EQ(form->XP_Form1->geometry(), QRect(0, 0, 800, 600));
    // The client panel keeps its 3-pixel and 29-pixel margins: 800 - 6 = 794 and 600 - 32 = 568.
    // The status bar's y of 549 is 568 - 19, which keeps it on the panel's bottom edge.
    EXPECT_EQ(form->Panel2->geometry(), QRect(3, 29, 794, 568));
    EXPECT_EQ(form->ui.StatusBar1->geometry(), QRect(0, 549, 794, 19));
    expectScreensInPlace(*form);
    // The close button's right edge stays 9 pixels in from the window's right edge, whatever the
    // width.
    EXPECT_EQ(form->XP_Form1->closeButton()->geometry().right(), 800 - 9)
        << "caption buttons stay at the right";
}

TEST_F(StartupTest, DraggingTheCornerResizesDownToTheMinimum) {
    showForm();
    const QPoint topLeft = form->geometry().topLeft();
    QWidget* frame = form->XP_Form1;
    // 672,422 lies in both the right band and the bottom band, so the drag resizes from the
    // corner, and the +50, +30 move gives 724 x 454.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(672, 422));
    QTest::mouseMove(frame, QPoint(672 + 50, 422 + 30));
    EXPECT_EQ(form->size(), QSize(724, 454));
    // (A point of 0,0 would mean the widget's centre to QTest.)
    QTest::mouseMove(frame, QPoint(1, 1));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(1, 1));
    // Dragging back to 1,1 would ask for a negative size, so both sides clamp to 100. The top-left
    // corner stays put because only the right and bottom edges moved.
    EXPECT_EQ(form->size(), QSize(100, 100));
    EXPECT_EQ(form->geometry().topLeft(), topLeft);
    // In a 100-high window the client panel is 100 - 32 = 68 high, so the status bar sits at 68 -
    // 19 = 49. Its width is 100 - 6 = 94.
    EXPECT_EQ(form->ui.StatusBar1->geometry(), QRect(0, 100 - 32 - 19, 94, 19));
    expectScreensInPlace(*form);
}

TEST_F(StartupTest, DraggingTheLeftBandKeepsTheRightSide) {
    showForm();
    const QRect before = form->geometry();
    QWidget* frame = form->XP_Form1;
    // x 4 is the last pixel of the left band. Moving 40 to the right shifts the left side by 40
    // while the right side stays where it was.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(4, 200));
    QTest::mouseMove(frame, QPoint(4 + 40, 200));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(4 + 40, 200));
    EXPECT_EQ(form->geometry(), before.adjusted(40, 0, 0, 0));
}

TEST_F(StartupTest, CaptionBarMovesTheWindowAndTheClientAreaDoesNot) {
    showForm();
    const QRect before = form->geometry();
    QWidget* frame = form->XP_Form1;
    // y 12 lies in the caption strip above the client panel, which starts at 29, and below the
    // 5-pixel top band, so the drag moves the window instead of resizing it.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(300, 12));
    QTest::mouseMove(frame, QPoint(300 + 20, 12 + 30));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(300 + 20, 12 + 30));
    EXPECT_EQ(form->geometry(), before.translated(20, 30));

    // A drag that starts on the bare client area moves nothing.
    const QRect moved = form->geometry();
    const QPoint bare(300, 368);  // between the welcome screen and the status bar
    // If some child were under this point, the press would go to that child and the check below
    // would prove nothing.
    ASSERT_EQ(form->Panel2->childAt(bare), nullptr);
    QTest::mousePress(form->Panel2, Qt::LeftButton, {}, bare);
    QTest::mouseMove(form->Panel2, bare + QPoint(25, 25));
    QTest::mouseRelease(form->Panel2, Qt::LeftButton, {}, bare + QPoint(25, 25));
    EXPECT_EQ(form->geometry(), moved);
}

// ---------------------------------------------------------------- screens

TEST_F(StartupTest, ScreensStackAndShowAsLaidOut) {
    // children() lists widgets in stacking order, and later siblings are painted over earlier
    // ones, so the status bar is on top.
    QList<QWidget*> stacking;
    for (QObject* child : form->Panel2->children())
        if (auto* w = qobject_cast<QWidget*>(child)) stacking << w;
    const QList<QWidget*> expected = {form->ui.FlatPanel3, form->ui.FlatPanel5, form->ui.FlatPanel4,
                                      form->ui.Panel1,     form->ui.FlatPanel2, form->ui.FlatPanel1,
                                      form->ui.StatusBar1};
    EXPECT_EQ(stacking, expected);

    expectScreensInPlace(*form);
    EXPECT_EQ(form->ui.StatusBar1->geometry(), test::formRect(QStringLiteral("StatusBar1")));
    // At start only the welcome screen, the login panel and the status bar are shown. The other
    // four screens stay hidden.
    EXPECT_TRUE(form->ui.FlatPanel3->isHidden());
    EXPECT_TRUE(form->ui.FlatPanel5->isHidden());
    EXPECT_TRUE(form->ui.FlatPanel4->isHidden());
    EXPECT_TRUE(form->ui.Panel1->isHidden());
    EXPECT_FALSE(form->ui.FlatPanel2->isHidden());
    EXPECT_FALSE(form->ui.FlatPanel1->isHidden());
    EXPECT_FALSE(form->ui.StatusBar1->isHidden());
    EXPECT_EQ(form->ui.FlatPanel1->toolTip().toStdString(), std::string("登陆系统窗口"));
    EXPECT_EQ(form->welcome.DsFramedImage1->toolTip().toStdString(), std::string("欢迎使用！"));
    EXPECT_EQ(form->ui.StatusBar1->panelText().toStdString(), std::string("欢迎使用！"));
}

TEST_F(StartupTest, WelcomePictureIsDecodedAndCentredInTheFrame) {
    FramedImage* image = form->welcome.DsFramedImage1;
    EXPECT_EQ(image->parentWidget(), form->ui.FlatPanel2);
    EXPECT_EQ(image->geometry(), test::formRect(QStringLiteral("DsFramedImage1")));
    ASSERT_FALSE(image->image().isNull());
    // Worked placement: the inner area is 427 x 344. Scaling the 500 x 401 picture to the full
    // width gives a factor of 427 / 500, so the height is 401 × 427 / 500 ≈ 342. The 2 spare rows
    // split one above and one below, which gives y = 8 + 1 = 9.
    EXPECT_EQ(image->image().size(), QSize(500, 401));

    // Inside the 8-pixel frame (427 x 344) the picture fills the width and is centred down.
    const QRect inner = image->rect().adjusted(8, 8, -8, -8);
    const QRect placed = image->imageRect();
    EXPECT_EQ(placed, QRect(8, 9, 427, 342));
    EXPECT_TRUE(inner.contains(placed));

    // What is painted there is the picture, scaled.
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The reference is the source scaled smoothly to the placed size, so both images are compared
    // in the same coordinates.
    const QImage scaled =
        image->image()
            .scaled(placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    long long difference = 0;
    int samples = 0;
    // It samples every seventh pixel and skips a 10-pixel margin where edge filtering may differ.
    // It then requires the mean of the summed red, green and blue differences per sample to stay
    // under 12.
    for (int y = 10; y < placed.height() - 10; y += 7)
        for (int x = 10; x < placed.width() - 10; x += 7) {
            const QColor a(shown.pixel(placed.x() + x, placed.y() + y));
            const QColor b(scaled.pixel(x, y));
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue());
            ++samples;
        }
    EXPECT_LT(double(difference) / samples, 12.0) << "mean channel difference per sample";
}

// ---------------------------------------------------------------- control panel

TEST_F(StartupTest, ControlPanelPlacesCaptionsAndHints) {
    // Each row gives the object name, the widget, the expected caption and the expected own
    // tooltip. An empty hint means the widget has no tooltip of its own.
    struct Control {
        const char* name;
        QWidget* widget;
        const char* caption;
        const char* hint;
    };
    TForm1& f = *form;
    const Control controls[] = {
        {"Label20", f.controls.Label20, "训练范围:", ""},
        {"FlatComboBox1", f.controls.FlatComboBox1, "请选择：", "选择训练范围"},
        {"Label21", f.controls.Label21, "训练方式:", ""},
        {"FlatComboBox2", f.controls.FlatComboBox2, "请选择：", "选择训练方式"},
        {"Label22", f.controls.Label22, "训练控制:", ""},
        {"FlatComboBox3", f.controls.FlatComboBox3, "请选择：", "选择训练的量"},
        {"FlatButton6", f.controls.FlatButton6, "自定义", "自定义训练的量"},
        {"FlatButton1", f.controls.FlatButton1, "登    陆", "登陆系统"},
        {"FlatButton7", f.controls.FlatButton7, "查    询", "查询训练情况"},
        {"XP_Button1", f.controls.XP_Button1, "软件信息", ""},
        {"FlatButton8", f.controls.FlatButton8, "自制题库", "自己编制题库"},
        {"FlatButton2", f.controls.FlatButton2, "退    出", "退出系统"},
        {"XP_Url1", f.controls.XP_Url1, "网络升级", "通过网络升级软件版本"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        // An ASSERT in the loop stops the whole test at the first missing widget, so no null
        // widget is ever dereferenced.
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(c.widget->parentWidget(), f.ui.FlatPanel1);
        EXPECT_EQ(c.widget->geometry(), test::formRect(QString::fromLatin1(c.name)));
        EXPECT_EQ(captionOf(c.widget).toStdString(), std::string(c.caption));
        EXPECT_EQ(c.widget->toolTip().toStdString(), std::string(c.hint));
        EXPECT_TRUE(c.widget->isEnabled());
        EXPECT_FALSE(c.widget->isHidden());
    }
    EXPECT_EQ(f.controls.antLabel1->parentWidget(), f.ui.FlatPanel1);
    EXPECT_EQ(f.controls.antLabel1->geometry(), test::formRect(QStringLiteral("antLabel1")));
    // The title label's caption is read through its own Caption accessor, since captionOf knows
    // only buttons, combo boxes and labels.
    EXPECT_EQ(f.controls.antLabel1->Caption().toStdString(), std::string("登陆窗口"));
}

TEST_F(StartupTest, ListsStartWithNothingSelected) {
    QComboBox* range = form->controls.FlatComboBox1;
    // The loop below checks that every entry is numbered index + 1 and ends with the same suffix.
    // The three spot checks pin the first entry and the last two.
    ASSERT_EQ(range->count(), 13);
    EXPECT_EQ(range->itemText(0).toStdString(), std::string("1、自制题库  训练"));
    EXPECT_EQ(range->itemText(11).toStdString(), std::string("12、小数乘除法  训练"));
    EXPECT_EQ(range->itemText(12).toStdString(), std::string("13、错题重练  训练"));
    for (int i = 0; i < range->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(range->itemText(i).startsWith(QString::number(i + 1) + u("、")));
        EXPECT_TRUE(range->itemText(i).endsWith(u("  训练")));
    }
    EXPECT_EQ(form->controls.FlatComboBox2->count(), 2);
    EXPECT_EQ(form->controls.FlatComboBox2->itemText(0).toStdString(),
              std::string("定时训练（单位：秒）"));
    EXPECT_EQ(form->controls.FlatComboBox2->itemText(1).toStdString(),
              std::string("定量训练（单位：道）"));
    EXPECT_EQ(form->controls.FlatComboBox3->count(), 0);
    for (QComboBox* box : {form->controls.FlatComboBox1, form->controls.FlatComboBox2,
                           form->controls.FlatComboBox3}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Each box reports index -1 and still shows the prompt text as its current text, so the
        // prompt is not one of the items.
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->currentText().toStdString(), std::string("请选择："));
    }
}

TEST_F(StartupTest, TabOrderOfTheControlPanel) {
    // This is the focus-chain order, which differs from the order of the controls' rows in the
    // table above.
    const QList<QWidget*> expected = {
        form->controls.FlatComboBox1, form->controls.FlatComboBox2, form->controls.FlatComboBox3,
        form->controls.FlatButton6,   form->controls.FlatButton1,   form->controls.FlatButton2,
        form->controls.FlatButton7,   form->controls.FlatButton8,   form->controls.XP_Button1};
    // Walk the whole focus chain once from the first box, keeping the panel's controls.
    QList<QWidget*> order;
    QWidget* w = expected.first();
    // The chain in Qt is circular, so the do-while loop stops when it returns to the first box.
    // Other widgets in the chain, such as inner edits, are skipped. Only the first visit to each
    // listed control is kept.
    do {
        if (expected.contains(w) && !order.contains(w)) order << w;
        w = w->nextInFocusChain();
    } while (w != expected.first());
    EXPECT_EQ(order, expected);

    // And Tab really moves the focus that way.
    showForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Keyboard focus only takes effect in the active window, hence the wait above.
    form->controls.FlatComboBox1->setFocus();
    for (int i = 1; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]->objectName().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Focus may land on a control's inner child, such as the range list's line edit, so the
        // parent is accepted too.
        EXPECT_TRUE(focus == expected[i] || focus->parentWidget() == expected[i]);
    }
}

TEST_F(StartupTest, DrillStateAfterStartUp) {
    // The index fields start at -1, like the unselected lists. The answer counters also start at
    // -1, while the correct counts and elapsed times start at 0.
    EXPECT_EQ(state().RangeIndex, -1);
    EXPECT_EQ(state().ModeIndex, -1);
    EXPECT_EQ(state().AmountChoice, -1);
    EXPECT_EQ(state().TimedDone, -1);
    EXPECT_EQ(state().CountDone, -1);
    EXPECT_EQ(state().TimedCorrect, 0);
    EXPECT_EQ(state().CountCorrect, 0);
    EXPECT_EQ(state().TimedElapsed, 0);
    EXPECT_EQ(state().CountElapsed, 0);
    EXPECT_EQ(state().ExpectedAnswer, 0.0L);
    EXPECT_EQ(state().GivenAnswer, 0.0L);
    EXPECT_EQ(form->bankEditor().index(), 0);
    EXPECT_EQ(state().BaseDir, base.path());
    // Without a trailing slash, the record path below joins with exactly one '/'.
    EXPECT_FALSE(state().BaseDir.endsWith(QLatin1Char('/')));
    // The name uses the fixture's date with no leading zeros, and number 1 because no record of
    // that day exists yet.
    EXPECT_EQ(state().RecordPath, base.path() + u("/job/2003-5-12-第1次.xl"));
}

TEST_F(StartupTest, RecordNumberSkipsRecordsOfTheDay) {
    // The form is dropped first, so both record files exist before a new form picks its record
    // name. With numbers 1 and 2 taken, it picks 3.
    form.reset();
    base.write(u("job/2003-5-12-第1次.xl"), "x");
    base.write(u("job/2003-5-12-第2次.xl"), "x");
    makeForm();
    EXPECT_EQ(state().RecordPath, base.path() + u("/job/2003-5-12-第3次.xl"));
}

// ---------------------------------------------------------------- hints

class HintTest : public StartupTest {
  protected:
    // Hints follow the real cursor, so every hint test needs the window on screen.
    void SetUp() override {
        StartupTest::SetUp();
        showForm();
    }
    // Puts the mouse on the middle of a widget (or a point of it), as the user would.
    void hover(QWidget* w, std::optional<QPoint> at = std::nullopt) {
        // This moves the real pointer. processEvents then delivers the resulting enter and move
        // events before the panel is read.
        QCursor::setPos(w->mapToGlobal(at ? *at : w->rect().center()));
        QCoreApplication::processEvents();
    }
    QString panel() const { return form->ui.StatusBar1->panelText(); }
};

TEST_F(HintTest, PanelShowsHintOfControlUnderMouse) {
    struct Step {
        const char* name;
        QWidget* widget;
        std::optional<QPoint> at;
        const char* panel;
    };
    const QPoint bareClient(300, 368);
    ASSERT_EQ(form->Panel2->childAt(bareClient), nullptr);
    // The steps run in order. Labels and the info button have no hint of their own and show the
    // login panel's. The bare client area, the caption bar and the frame border give an empty
    // panel. The first step is a control with a hint, so the welcome text is replaced at once.
    const Step steps[] = {
        {"range list", form->controls.FlatComboBox1, {}, "选择训练范围"},
        {"caption label of the panel", form->controls.Label20, {}, "登陆系统窗口"},
        {"bare client area", form->Panel2, bareClient, ""},
        {"welcome picture", form->welcome.DsFramedImage1, {}, "欢迎使用！"},
        {"caption bar", form->XP_Form1, QPoint(300, 12), ""},
        {"custom amount button", form->controls.FlatButton6, {}, "自定义训练的量"},
        {"info button (no hint)", form->controls.XP_Button1, {}, "登陆系统窗口"},
        {"frame border", form->XP_Form1, QPoint(1, 200), ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        hover(s.widget, s.at);
        EXPECT_EQ(panel().toStdString(), std::string(s.panel));
        EXPECT_EQ(form->hintTracker->currentHint().toStdString(), std::string(s.panel));
    }
}

TEST_F(HintTest, WelcomeTextStaysUntilTheHintFirstChanges) {
    // Both of these places have no hint, and together they leave the welcome text in the panel.
    // Only the first non-empty hint replaces it.
    hover(form->Panel2, QPoint(300, 368));
    hover(form->XP_Form1, QPoint(300, 12));
    EXPECT_EQ(panel().toStdString(), std::string("欢迎使用！"));
    hover(form->controls.FlatComboBox2);
    EXPECT_EQ(panel().toStdString(), std::string("选择训练方式"));
}

TEST_F(HintTest, TrackerTakesNearestEnclosingHint) {
    struct Case {
        const char* name;
        QWidget* widget;
        const char* hint;
    };
    const Case cases[] = {
        {"edit field inside the range list", form->controls.FlatComboBox1->lineEdit(),
         "选择训练范围"},
        {"amount list", form->controls.FlatComboBox3, "选择训练的量"},
        {"label of the panel", form->controls.Label22, "登陆系统窗口"},
        {"title label", form->controls.antLabel1, "登陆系统窗口"},
        {"web link", form->controls.XP_Url1, "通过网络升级软件版本"},
        {"status bar", form->ui.StatusBar1, ""},
        {"client panel", form->Panel2, ""},
        {"no widget", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling updateFor directly bypasses the mouse and tests the lookup itself: the nearest
        // enclosing widget with a tooltip wins, and null gives an empty hint.
        form->hintTracker->updateFor(c.widget);
        EXPECT_EQ(panel().toStdString(), std::string(c.hint));
    }
    // A widget of another window gives no hint.
    form->hintTracker->updateFor(form->controls.FlatButton1);
    QWidget other;
    other.setToolTip(QStringLiteral("other"));
    form->hintTracker->updateFor(&other);
    EXPECT_EQ(panel(), QString());
}

TEST_F(HintTest, TooltipFallsBackToEnclosingControl) {
    const struct {
        QWidget* widget;
        const char* tip;
    } cases[] = {
        {form->controls.FlatComboBox1->lineEdit(), "选择训练范围"},
        {form->controls.Label20, "登陆系统窗口"},
        {form->welcome.DsFramedImage1, "欢迎使用！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        const QPoint local = c.widget->rect().center();
        // Sending the help event directly triggers the tooltip without waiting for a hover delay.
        // A widget with no tip of its own shows the enclosing control's tip.
        QHelpEvent event(QEvent::ToolTip, local, c.widget->mapToGlobal(local));
        QApplication::sendEvent(c.widget, &event);
        EXPECT_EQ(QToolTip::text().toStdString(), std::string(c.tip));
        // Hiding the tip lets each case read only the text that it showed itself.
        QToolTip::hideText();
    }
}

}  // namespace
}  // namespace numora
