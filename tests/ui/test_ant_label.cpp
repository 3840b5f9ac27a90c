/*
 * Tests TantLabel and its run-time descriptor types with GoogleTest and Qt's test helpers.
 * ProbeLabel overrides Invalidate and drawTextPrimitive, so tests can count repaint requests and
 * read the rectangle, pen colour and flags of each text draw. makeLabel builds a label with a
 * fixed-size font and a caption, then calls Loaded. Descriptor tests check change notifications
 * and state-indexed lookup. A parameterised table drives enter, leave, press, release and drag
 * sequences through perform and checks State, MouseInside and MouseDown after every step. Geometry
 * tests compare sizes and draw positions with QFontMetrics figures for the same font, and the
 * rendering tests scan grabbed images for red and blue pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "widgets/ant_desc.h"
#include "widgets/ant_label.h"
#include "widgets/flat_style.h"

namespace numora {
namespace {

using S = TantRunTimeState;

// Records what the label paints and how often it asks for a repaint.
class ProbeLabel : public TantLabel {
  public:
    using TantLabel::TantLabel;

    // One captured text draw: the rectangle handed to the primitive, the painter's pen colour at
    // that moment, and the draw flags.
    struct Draw {
        QRect rect;
        QColor color;
        int flags;
    };
    // Appended by drawTextPrimitive only when a painter is present, so a test reads how many
    // copies were painted and in what order.
    std::vector<Draw> draws;
    // Counts every Invalidate call, including those made by TantLabel's own setters. Tests compare
    // against a baseline taken after setup, because construction and Loaded may already have
    // invalidated.
    int invalidations = 0;

    // Paints once into an image and returns the draw calls made (measuring calls excluded).
    std::vector<Draw> paint() {
        // Cleared first so the result holds only this pass; grab renders the widget into a pixmap
        // straight away, which runs the paint code and with it drawTextPrimitive.
        draws.clear();
        grab();
        return draws;
    }

  protected:
    // Counts and then forwards, so the base class still schedules its repaint.
    void Invalidate() override {
        ++invalidations;
        TantLabel::Invalidate();
    }
    void drawTextPrimitive(QPainter* painter, const QFont& font, QRect& rect, int flags,
                           const QString& text) override {
        // The pen colour is read before the base call, so it is the colour the label chose for
        // this copy.
        if (painter) draws.push_back({rect, painter->pen().color(), flags});
        TantLabel::drawTextPrimitive(painter, font, rect, flags, text);
    }
};

// A pixel size keeps the metrics independent of screen resolution; every expected size is computed
// with this same font through textSize.
QFont testFont(int pixelSize = 20) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    return f;
}

// Width comes from horizontalAdvance and height from the font's line height: the expected box for
// one line with no 3D depth.
QSize textSize(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    return {fm.horizontalAdvance(text), fm.height()};
}

// The font is set before the caption, and Loaded comes last.
std::unique_ptr<ProbeLabel> makeLabel(const QString& caption = QStringLiteral("Ab")) {
    auto label = std::make_unique<ProbeLabel>();
    label->setFont(testFont());
    label->SetCaption(caption);
    label->Loaded();
    return label;
}

// ---------------------------------------------------------------- descriptors

TEST(AntDesc, BooleanAndColorSettersNotifyOnlyOnChange) {
    // The "already" cases show the defaults: Selected starts false and the Active colour starts
    // black.
    TantRunTimeBooleanDesc flags;
    TantRunTimeColorDesc colors;
    int changes = 0;
    flags.OnChange = [&] { ++changes; };
    colors.OnChange = [&] { ++changes; };

    flags.SetSelected(false);   // already false
    colors.SetActive(clBlack);  // already black
    EXPECT_EQ(changes, 0);

    flags.SetNormal(true);
    flags.SetSelected(true);
    flags.SetActive(true);
    flags.SetDisabled(true);
    // Four setters each changed a value, giving one notification apiece; setting Disabled to true
    // again adds none.
    EXPECT_EQ(changes, 4);
    flags.SetDisabled(true);
    EXPECT_EQ(changes, 4);

    colors.SetNormal(clRed);
    colors.SetSelected(clBlue);
    colors.SetActive(clNavy);
    colors.SetDisabled(clBtnShadow);
    // Four more real colour changes bring the shared counter to 8; assigning clRed again is not a
    // change.
    EXPECT_EQ(changes, 8);
    colors.SetNormal(clRed);
    EXPECT_EQ(changes, 8);

    // No handler set: changing a value must still work.
    TantRunTimeColorDesc silent;
    silent.SetNormal(clMaroon);
    EXPECT_EQ(silent.Normal(), clMaroon);
}

TEST(AntDesc, CursorSetterAndSetStateNeverNotify) {
    TantRunTimeCursorDesc cursors;
    // The arguments after the owner are the Normal, Selected, Active and Disabled values, in that
    // order: after SetState(Active), GetValue gives the third one, clRed.
    TantRunTimeColorDesc colors(nullptr, clBlack, clBlue, clRed, clNavy);
    int changes = 0;
    cursors.OnChange = [&] { ++changes; };
    colors.OnChange = [&] { ++changes; };

    cursors.SetNormal(crHandPoint);
    cursors.SetSelected(crArrow);
    cursors.SetActive(crIBeam);
    cursors.SetDisabled(crNo);
    // SetState only chooses which stored value GetValue returns, so it raises no notification. The
    // cursor setters stay silent even when the value really changes.
    colors.SetState(S::Active);
    cursors.SetState(S::Selected);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(cursors.Normal(), crHandPoint);
    EXPECT_EQ(cursors.GetValue(), crArrow);
    EXPECT_EQ(colors.GetValue(), clRed);
}

TEST(AntDesc, GetValueFollowsStateAndOutOfRangeCountsAsNormal) {
    TantRunTimeColorDesc colors(nullptr, clBlack, clBlue, clRed, clNavy);
    TantRunTimeBooleanDesc flags(nullptr, false, true, false, true);
    struct Case {
        TantRunTimeState state;
        TColor color;
        bool flag;
    };
    // Values 4 and 255 lie past Disabled. State keeps them as given, while GetValue falls back to
    // the Normal entry: clBlack, and false for the flags.
    const Case cases[] = {
        {S::Normal, clBlack, false},         {S::Selected, clBlue, true},
        {S::Active, clRed, false},           {S::Disabled, clNavy, true},
        {static_cast<S>(4), clBlack, false}, {static_cast<S>(255), clBlack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        colors.SetState(c.state);
        flags.SetState(c.state);
        EXPECT_EQ(colors.State, c.state);
        EXPECT_EQ(colors.GetValue(), c.color);
        EXPECT_EQ(flags.GetValue(), c.flag);
    }
}

TEST(AntDesc, ColorMapping) {
    // The low byte of a TColor is red: 0x00123456 gives red 0x56, green 0x34, blue 0x12. The
    // system colour constants resolve through the application palette roles.
    EXPECT_EQ(colorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(colorToQColor(clNavy), QColor(0, 0, 0x80));
    EXPECT_EQ(colorToQColor(0x00123456), QColor(0x56, 0x34, 0x12));
    const QPalette pal = QApplication::palette();
    EXPECT_EQ(colorToQColor(clBtnShadow), pal.color(QPalette::Dark));
    EXPECT_EQ(colorToQColor(clBtnHighlight), pal.color(QPalette::Light));
    EXPECT_EQ(colorToQColor(clBtnFace), pal.color(QPalette::Button));
    EXPECT_EQ(colorToQColor(clWindowText), pal.color(QPalette::WindowText));
    // The disabled-look tests tell the highlight and shadow copies apart only by colour, so the
    // palette must give these two roles different values.
    EXPECT_NE(colorToQColor(clBtnShadow), colorToQColor(clBtnHighlight));
}

// ---------------------------------------------------------------- state machine

enum class Act {
    // Enter and Leave are delivered as events, not produced by mouse moves.
    Enter,
    Leave,
    Press,
    ReleaseInside,
    ReleaseOutside,
    // Moves happen after a press with no button argument. The tables expect MouseDown to stay
    // true, so the label keeps its own pressed flag.
    DragOut,  // move with the button held to a point off the label
    DragIn,
    ActiveOff,
    // Assigns true even when the label is already enabled; the tables show that this still puts
    // the state back to Normal.
    EnableTrue,
    Disable,
};

// One action and the State, MouseInside and MouseDown expected right after it.
struct Step {
    Act act;
    TantRunTimeState state;
    bool inside;
    bool down;
};

struct Scenario {
    const char* name;
    // Passed to SetActive before the first step.
    bool active;
    std::vector<Step> steps;
};

void perform(ProbeLabel& label, Act act) {
    // The inside point is the centre. The outside point is 20 px beyond the bottom-right corner,
    // so it is off the label at any size.
    const QPoint in = label.rect().center();
    const QPoint out(label.width() + 20, label.height() + 20);
    switch (act) {
        case Act::Enter: {
            const QPointF local(in);
            // Local and window positions are both the centre, and the global position maps that
            // point to the screen.
            QEnterEvent e(local, local, QPointF(label.mapToGlobal(in)));
            QApplication::sendEvent(&label, &e);
            break;
        }
        case Act::Leave: {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(&label, &e);
            break;
        }
        case Act::Press:
            QTest::mousePress(&label, Qt::LeftButton, {}, in);
            break;
        case Act::ReleaseInside:
            QTest::mouseRelease(&label, Qt::LeftButton, {}, in);
            break;
        case Act::ReleaseOutside:
            QTest::mouseRelease(&label, Qt::LeftButton, {}, out);
            break;
        case Act::DragOut:
            QTest::mouseMove(&label, out);
            break;
        case Act::DragIn:
            QTest::mouseMove(&label, in);
            break;
        case Act::ActiveOff:
            // Called directly, not through an event.
            label.SetActive(false);
            break;
        case Act::EnableTrue:
            label.SetEnabled(true);
            break;
        case Act::Disable:
            label.SetEnabled(false);
            break;
    }
}

// Lets GoogleTest print a scenario by its name in failure output instead of as raw bytes.
void PrintTo(const Scenario& sc, std::ostream* os) {
    *os << sc.name;
}

class AntLabelStates : public ::testing::TestWithParam<Scenario> {};

TEST_P(AntLabelStates, FollowsTheMouse) {
    const Scenario& sc = GetParam();
    auto label = makeLabel();
    // The state must still be Normal after SetActive and before any input, as the assertion
    // requires.
    label->SetActive(sc.active);
    ASSERT_EQ(label->State(), S::Normal);
    for (size_t i = 0; i < sc.steps.size(); ++i) {
        const Step& st = sc.steps[i];
        // Failure messages then show which step of the sequence went wrong.
        SCOPED_TRACE(testing::Message() << "step " << i);
        perform(*label, st.act);
        EXPECT_EQ(label->State(), st.state);
        EXPECT_EQ(label->MouseInside(), st.inside);
        EXPECT_EQ(label->MouseDown(), st.down);
    }
}

// The rules in this table: while the button is held, being off the label gives Selected, not
// Normal, and only a release ends the press. With Active off, inside and pressed are still
// tracked, but the state stays Normal. Disabled holds against all mouse input until the label is
// enabled again. Each scenario name becomes the test suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, AntLabelStates,
    ::testing::Values(Scenario{"HoverAndClick",
                               true,
                               {{Act::Enter, S::Selected, true, false},
                                {Act::Press, S::Active, true, true},
                                {Act::ReleaseInside, S::Selected, true, false},
                                {Act::Leave, S::Normal, false, false}}},
                      Scenario{"DragOffAndReleaseOutside",
                               true,
                               {{Act::Enter, S::Selected, true, false},
                                {Act::Press, S::Active, true, true},
                                {Act::DragOut, S::Selected, false, true},
                                {Act::ReleaseOutside, S::Normal, false, false},
                                // Qt's own leave after the release changes nothing more.
                                {Act::Leave, S::Normal, false, false}}},
                      Scenario{"DragOffAndBack",
                               true,
                               {{Act::Enter, S::Selected, true, false},
                                {Act::Press, S::Active, true, true},
                                {Act::DragOut, S::Selected, false, true},
                                {Act::DragIn, S::Active, true, true},
                                {Act::ReleaseInside, S::Selected, true, false}}},
                      Scenario{"LeaveAndReenterWhileHeld",
                               true,
                               {{Act::Enter, S::Selected, true, false},
                                {Act::Press, S::Active, true, true},
                                {Act::Leave, S::Selected, false, true},
                                {Act::Enter, S::Active, true, true},
                                {Act::ReleaseInside, S::Selected, true, false}}},
                      Scenario{"ActiveOffIgnoresTheMouse",
                               false,
                               {{Act::Enter, S::Normal, true, false},
                                {Act::Press, S::Normal, true, true},
                                {Act::Leave, S::Normal, false, true},
                                {Act::ReleaseOutside, S::Normal, false, false},
                                {Act::Disable, S::Disabled, false, false},
                                {Act::EnableTrue, S::Normal, false, false}}},
                      Scenario{"ActiveTurnedOffWhileSelected",
                               true,
                               {{Act::Enter, S::Selected, true, false},
                                {Act::ActiveOff, S::Selected, true, false},
                                {Act::Press, S::Selected, true, true},
                                {Act::ReleaseInside, S::Selected, true, false},
                                {Act::Leave, S::Normal, false, false}}},
                      Scenario{"EnabledAssignedWhileSelected",
                               true,
                               {{Act::Enter, S::Selected, true, false},
                                {Act::EnableTrue, S::Normal, true, false},
                                {Act::Press, S::Active, true, true},
                                {Act::EnableTrue, S::Normal, true, true},
                                {Act::ReleaseInside, S::Selected, true, false}}},
                      Scenario{"DisabledFlagsFollowStateStays",
                               true,
                               {{Act::Disable, S::Disabled, false, false},
                                {Act::Enter, S::Disabled, true, false},
                                {Act::Press, S::Disabled, true, true},
                                {Act::ReleaseInside, S::Disabled, true, false},
                                {Act::Leave, S::Disabled, false, false},
                                {Act::EnableTrue, S::Normal, false, false}}}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// Each callback records State as it stands when the callback runs.
TEST(AntLabel, EnterLeaveCallbacksRunAfterTheStateChangeOncePerCrossing) {
    auto label = makeLabel();
    std::vector<S> seen;
    int leaves = 0;
    // Enter fires after the change to Selected.
    label->OnMouseEnter = [&] { seen.push_back(label->State()); };
    // The leave fires on DragOut with the button still held, so the state is Selected, not Normal.
    label->OnMouseLeave = [&] {
        seen.push_back(label->State());
        ++leaves;
    };
    perform(*label, Act::Enter);
    perform(*label, Act::Press);
    perform(*label, Act::DragOut);
    perform(*label, Act::ReleaseOutside);
    perform(*label, Act::Leave);  // the leave Qt sends once the button is up
    // The Leave event that arrives after the release finds the mouse already outside and does not
    // repeat the callback, so there is one leave and two entries.
    EXPECT_EQ(seen, (std::vector<S>{S::Selected, S::Selected}));
    EXPECT_EQ(leaves, 1);
}

// No Enter is sent first; a press and a release on the label are enough for a click. A press that
// is dragged off and released outside gives none.
TEST(AntLabel, ClickNeedsPressAndReleaseOnTheLabel) {
    auto label = makeLabel();
    int clicks = 0;
    label->OnClick = [&] { ++clicks; };
    perform(*label, Act::Press);
    perform(*label, Act::ReleaseInside);
    EXPECT_EQ(clicks, 1);
    perform(*label, Act::Press);
    perform(*label, Act::DragOut);
    perform(*label, Act::ReleaseOutside);
    EXPECT_EQ(clicks, 1);
}

TEST(AntLabel, StateSwitchAppliesCursorFontColourAndUnderline) {
    QWidget host;  // a window always has a cursor set; a child can have none
    auto label = makeLabel();
    // Made a child of the host, so testing WA_SetCursor shows whether the label itself set a
    // cursor.
    label->setParent(&host);
    struct Case {
        TantRunTimeState state;
        std::optional<Qt::CursorShape> cursor;
        TColor color;
        bool underline;
    };
    // The default descriptors: Selected and Active show the pointing hand and an underline, while
    // Normal and Disabled have no cursor of their own. Front colours are black, blue, red and the
    // button-shadow colour.
    const Case cases[] = {
        {S::Selected, Qt::PointingHandCursor, clBlue, true},
        {S::Active, Qt::PointingHandCursor, clRed, true},
        {S::Disabled, std::nullopt, clBtnShadow, false},
        {S::Normal, std::nullopt, clBlack, false},
    };
    // Bold is set before the loop; each state switch must change only the underline bit of the
    // font.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        label->SetState(c.state);
        EXPECT_EQ(label->testAttribute(Qt::WA_SetCursor), c.cursor.has_value());
        if (c.cursor) {
            EXPECT_EQ(label->cursor().shape(), *c.cursor);
        }
        EXPECT_EQ(label->FontColor(), c.color);
        // The front colour also reaches the palette's WindowText role, converted through
        // colorToQColor.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colorToQColor(c.color));
        EXPECT_EQ(label->font().underline(), c.underline);
        EXPECT_TRUE(label->font().bold());  // other style bits stay
        // The back-colour descriptor follows the label's state as well.
        EXPECT_EQ(label->ColorBack()->State, c.state);
    }
}

TEST(AntLabel, RepaintsOnlyOnRealChanges) {
    auto label = makeLabel();
    // A baseline, since setup may already have invalidated.
    int before = label->invalidations;
    label->SetState(S::Normal);
    label->SetActive(true);
    // Depth 1 is already the default X depth, so assigning it is not a change.
    label->SetColor3dXDepth(1);
    label->ColorFront()->SetNormal(clBlack);
    // Cursor descriptor changes never notify, so they never repaint.
    label->Cursors()->SetNormal(crHandPoint);
    EXPECT_EQ(label->invalidations, before);

    label->SetState(S::Selected);
    EXPECT_EQ(label->invalidations, before + 1);
    label->SetState(S::Selected);
    EXPECT_EQ(label->invalidations, before + 1);

    label->ColorFront()->SetNormal(clNavy);
    label->ColorBack()->SetActive(clBlue);
    label->UnderLine()->SetDisabled(true);
    // Each descriptor change repaints once, even the back Active colour and the Disabled
    // underline, which the current Selected state does not show.
    EXPECT_EQ(label->invalidations, before + 4);

    // Turning Active off leaves the state at Selected but still costs one repaint.
    label->SetActive(false);
    EXPECT_EQ(label->State(), S::Selected);
    EXPECT_EQ(label->invalidations, before + 5);
}

// ---------------------------------------------------------------- geometry

TEST(AntLabel, ConstructedAtPlatformLabelSize) {
    // Constructed with no font, caption or Loaded call; the test expects the default size 65 by 17
    // and the defaults listed below.
    TantLabel label;
    EXPECT_EQ(label.size(), QSize(65, 17));
    EXPECT_EQ(label.State(), S::Normal);
    EXPECT_TRUE(label.Active());
    EXPECT_TRUE(label.Color3d());
    EXPECT_TRUE(label.AutoSize());
    EXPECT_TRUE(label.UnderLine()->Selected());
    EXPECT_EQ(label.Cursors()->Active(), crHandPoint);
    EXPECT_EQ(label.ColorBack()->Disabled(), clBtnHighlight);
}

// With both depths 0, only the front copy is drawn, at the origin, and auto-size gives exactly the
// text box.
TEST(AntLabel, FlatDepthsDrawFrontOnlyAtTextSize) {
    auto label = makeLabel();
    label->SetColor3dXDepth(0);
    label->SetColor3dYDepth(0);
    EXPECT_EQ(label->size(), textSize(testFont(), "Ab"));
    const auto draws = label->paint();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(draws[0].color, colorToQColor(clBlack));
}

// A negative depth puts the back copy at the origin and moves the front copy by its absolute
// value, to (2, 3). Auto-size grows by those amounts.
TEST(AntLabel, NegativeDepthsMoveTheFrontCopy) {
    auto label = makeLabel();
    label->SetColor3dXDepth(-2);
    label->SetColor3dYDepth(-3);
    EXPECT_EQ(label->size(), textSize(testFont(), "Ab") + QSize(2, 3));
    const auto draws = label->paint();
    ASSERT_EQ(draws.size(), 2u);
    // The back copy comes first, so the front copy paints over it.
    EXPECT_EQ(draws[0].rect.topLeft(), QPoint(0, 0));  // back first
    EXPECT_EQ(draws[0].color, colorToQColor(clBtnShadow));
    EXPECT_EQ(draws[1].rect.topLeft(), QPoint(2, 3));
    EXPECT_EQ(draws[1].color, colorToQColor(clBlack));
}

// Auto-size is off, so the width stays 200. Both copies are centred in 200 - 4 = 196 px; the front
// copy starts at x 0 and the back copy 4 px to the right.
TEST(AntLabel, CentredCopiesShareTheNarrowedWidth) {
    auto label = makeLabel();
    label->SetAutoSize(false);
    label->SetAlignment(TAlignment::Center);
    label->SetColor3dXDepth(4);
    label->SetColor3dYDepth(0);
    label->resize(200, 40);
    const auto draws = label->paint();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].rect, QRect(0, 0, 196, 40));
    EXPECT_EQ(draws[0].rect, QRect(4, 0, 196, 40));
    for (const auto& d : draws) EXPECT_TRUE(d.flags & TantCustomLabel::DT_CENTER);
    // Measured, the pair needs the text width plus the depth.
    label->SetAutoSize(true);
    EXPECT_EQ(label->size(), textSize(testFont(), "Ab") + QSize(4, 0));
}

// The caption is set after the label is placed at x 100 with width 65, without calling Loaded, so
// the auto-size that follows must keep the right edge fixed.
TEST(AntLabel, RightAlignedKeepsItsRightEdgeAndShiftsTheFrontLeft) {
    auto label = std::make_unique<ProbeLabel>();
    label->setFont(testFont());
    label->SetAlignment(TAlignment::RightJustify);
    label->SetColor3dXDepth(3);
    label->move(100, 10);
    label->resize(65, 17);
    label->SetCaption(QStringLiteral("Ab"));
    const QSize text = textSize(testFont(), "Ab");
    // XD 3 and the default YD 1 add (3, 1) to the text box.
    EXPECT_EQ(label->size(), text + QSize(3, 1));
    // The right edge stays at 100 + 65 - 1 = 164 while the label shrinks.
    EXPECT_EQ(label->geometry().right(), 164);
    const auto draws = label->paint();
    ASSERT_EQ(draws.size(), 2u);
    // When right-aligned, the back copy stays at x 0 and the front copy starts 3 px further left,
    // at -3, rather than the back copy moving right.
    EXPECT_EQ(draws[0].rect.topLeft(), QPoint(0, 1));
    EXPECT_EQ(draws[1].rect.topLeft(), QPoint(-3, 0));
}

// With the default depths (1, 1), a disabled label draws the back copy at (1, 1) in the highlight
// colour and the front copy at the origin in the shadow colour.
TEST(AntLabel, DisabledWith3dUsesTheDisabledColours) {
    auto label = makeLabel();
    label->SetEnabled(false);
    const auto draws = label->paint();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].rect.topLeft(), QPoint(1, 1));
    EXPECT_EQ(draws[0].color, colorToQColor(clBtnHighlight));
    EXPECT_EQ(draws[1].rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(draws[1].color, colorToQColor(clBtnShadow));
}

// With Color3d off, the disabled colours set here are ignored: the highlight and shadow pair is
// still drawn. The size stays the plain text box, so the offset copy reaches one pixel past it.
TEST(AntLabel, DisabledFlatIsEngravedWhateverTheDescriptorsSay) {
    auto label = makeLabel();
    label->SetColor3d(false);
    label->ColorFront()->SetDisabled(clRed);
    label->ColorBack()->SetDisabled(clBlue);
    label->SetEnabled(false);
    EXPECT_EQ(label->size(), textSize(testFont(), "Ab"));
    const auto draws = label->paint();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].rect.topLeft(), QPoint(1, 1));
    EXPECT_EQ(draws[0].color, colorToQColor(clBtnHighlight));
    EXPECT_EQ(draws[1].rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(draws[1].color, colorToQColor(clBtnShadow));
}

// A single "&" marks the next character and is not shown, "&&" shows one ampersand, and each line
// break adds a line height. A "\r\n" counts as one break, and a trailing newline adds no line.
TEST(AntLabel, MeasuresCaptionsWithMnemonicsAndBlanks) {
    struct Case {
        const char* caption;
        const char* shown;
        int lines;
    };
    const Case cases[] = {
        {"", " ", 1},   // empty: measured as one space
        {"&", " ", 1},  // a lone "&" gets a space to mark
        {"&&", "&", 1},         {"&File", "File", 1},   {"a&&b&c", "a&bc", 1},
        {"one\ntwo", "one", 2}, {"xy\r\nz\n", "xy", 2},
    };
    auto label = makeLabel();
    // 3D is off, so no depth is added and the size equals the measured box.
    label->SetColor3d(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        label->SetCaption(QString::fromUtf8(c.caption));
        const QSize one = textSize(testFont(), QString::fromUtf8(c.shown));
        // measureCaption returns a rectangle at the origin whose size is also applied to the label
        // by auto-size.
        EXPECT_EQ(label->measureCaption(), QRect(0, 0, one.width(), one.height() * c.lines));
        EXPECT_EQ(label->size(), QSize(one.width(), one.height() * c.lines));
    }
}

TEST(AntLabel, WordWrapBreaksBetweenWordsAtTheCurrentWidth) {
    auto label = makeLabel(QStringLiteral("aaa bb"));
    label->SetColor3d(false);
    const QFontMetrics fm(testFont());
    // The width fits "aaa b" but not "aaa bb". It is set before wrapping is turned on, so the wrap
    // uses this width.
    label->resize(fm.horizontalAdvance(QStringLiteral("aaa b")), label->height());
    label->SetWordWrap(true);
    // The break falls at the space, giving two lines. Auto-size then narrows the label to the
    // width of "aaa", the wider line.
    EXPECT_EQ(label->size(), QSize(fm.horizontalAdvance(QStringLiteral("aaa")), 2 * fm.height()));
}

TEST(AntLabel, LayoutMovesTheTextDown) {
    struct Case {
        TTextLayout layout;
        int height;
        int top;  // as a function of the line height below
    };
    // The height of one line in the test font.
    const int line = textSize(testFont(), "Ab").height();
    // Example for the short case: a height of line - 3 gives (line - 3 - line) / 2 = -3 / 2, which
    // C++ integer division truncates to -1.
    const Case cases[] = {
        {TTextLayout::Top, 100, 0},
        {TTextLayout::Bottom, 100, 100 - line},
        {TTextLayout::Center, 100, (100 - line) / 2},
        {TTextLayout::Center, line - 3, -1},  // too short: half of -3 rounds toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layout));
        auto label = makeLabel();
        label->SetColor3d(false);
        // Auto-size is off, so the height set by resize below holds.
        label->SetAutoSize(false);
        label->SetLayout(c.layout);
        label->resize(80, c.height);
        const auto draws = label->paint();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].rect.top(), c.top);
    }
}

// A label with a big red front copy over a blue back copy.
std::unique_ptr<ProbeLabel> makeRedOnBlue(int xd, int yd) {
    auto label = std::make_unique<ProbeLabel>();
    QFont big = testFont(60);
    big.setBold(true);
    label->setFont(big);
    label->SetCaption(QStringLiteral("HH"));
    label->ColorFront()->SetNormal(clRed);
    label->ColorBack()->SetNormal(clBlue);
    label->SetColor3dXDepth(xd);
    label->SetColor3dYDepth(yd);
    label->Loaded();
    return label;
}

// Bounding boxes of the clearly red and the clearly blue pixels.
std::pair<QRect, QRect> redAndBlue(const QImage& image) {
    // Converted to one known format, so pixelColor reads every pixel the same way.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    QRect red, blue;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The strict thresholds skip anti-aliased edge pixels blended with the background.
            // Uniting with a null QRect starts the box at the first match.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) red |= QRect(x, y, 1, 1);
            if (c.blue() > 200 && c.green() < 60 && c.red() < 60) blue |= QRect(x, y, 1, 1);
        }
    }
    return {red, blue};
}

TEST(AntLabel, RenderedCopiesAreOffsetByTheDepths) {
    auto label = makeRedOnBlue(3, 3);
    const QImage img = label->grab().toImage();
    const auto [red, blue] = redAndBlue(img);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    // The blue copy sticks out 3 px past the red one at the right and at the bottom; its top
    // row shows between the red strokes.
    EXPECT_EQ(blue.right(), red.right() + 3);
    EXPECT_EQ(blue.bottom(), red.bottom() + 3);
    // The blue copy sits 3 px lower, and its top row shows in the gaps between the red strokes.
    EXPECT_EQ(blue.top(), red.top() + 3);
    // Window colour fills what the text does not cover.
    EXPECT_EQ(img.pixelColor(img.width() - 1, 0), label->palette().color(QPalette::Window));
}

TEST(AntLabel, RenderedAlignmentPlacesBothCopies) {
    // 200 px wide with XD 4: both copies are aligned within the first 196 px, the blue one 4 px
    // further right. "HH" is about 90 px wide at this size; the glyphs' side bearings are a few
    // pixels.
    for (TAlignment alignment :
         {TAlignment::LeftJustify, TAlignment::Center, TAlignment::RightJustify}) {
        SCOPED_TRACE(int(alignment));
        auto label = makeRedOnBlue(4, 0);
        label->SetAutoSize(false);
        label->SetAlignment(alignment);
        label->resize(200, label->height());
        // Auto-size is off and the width is 200, so alignment has room to act.
        const auto [red, blue] = redAndBlue(label->grab().toImage());
        ASSERT_FALSE(red.isEmpty());
        ASSERT_FALSE(blue.isEmpty());
        EXPECT_EQ(blue.right(), red.right() + 4);
        const int leftMargin = red.left();
        // The narrowed area spans columns 0 to 195, so this margin is measured from column 195.
        const int rightMargin = 196 - 1 - red.right();
        switch (alignment) {
            case TAlignment::LeftJustify:
                // The tolerances allow for side bearings and anti-aliasing.
                EXPECT_LE(leftMargin, 8);
                break;
            case TAlignment::Center:
                EXPECT_NEAR(leftMargin, rightMargin, 4);
                break;
            case TAlignment::RightJustify:
                EXPECT_GE(rightMargin, 0);
                EXPECT_LE(rightMargin, 8);
                break;
        }
    }
}

TEST(AntLabel, RenderedMnemonicIsUnderlined) {
    auto marked = makeLabel(QStringLiteral("&x"));
    auto unmarked = makeLabel(QStringLiteral("x"));
    for (auto* l : {marked.get(), unmarked.get()}) {
        l->SetColor3d(false);
        l->SetAutoSize(false);
        l->resize(40, 40);
    }
    // Counts the rows that hold at least one dark pixel; an underline adds rows under the glyph.
    auto darkRows = [](const QImage& img) {
        int rows = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // qGray gives a weighted brightness from 0 to 255, and values below 80 count as
                // text.
                if (qGray(img.pixel(x, y)) < 80) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    const QImage withMark = marked->grab().toImage();
    const QImage without = unmarked->grab().toImage();
    EXPECT_GT(darkRows(withMark), darkRows(without));
}

// ---------------------------------------------------------------- the program's instance

TEST(AntLabel, TitleLabelIsSizedToItsCaption) {
    // The form gives the title its caption and font; the set-up adds the rest and sizes it.
    QWidget host;
    // The host is the parent and deletes the label, so a raw new is used here.
    auto* label = new TantLabel(&host);
    // The caption is given as a Qt property, not through SetCaption; Caption must still return it.
    label->setProperty("caption", QStringLiteral("登陆窗口"));
    label->setFont(layoutFont("楷体_GB2312", 29));
    setUpTitleLabel(label);
    EXPECT_EQ(label->Caption(), QStringLiteral("登陆窗口"));
    const QSize text = textSize(label->font(), QStringLiteral("登陆窗口"));
    // The expected size is the text box plus one pixel in each direction.
    EXPECT_EQ(label->size(), text + QSize(1, 1));
    EXPECT_EQ(label->State(), S::Normal);
    EXPECT_EQ(label->ColorFront()->GetValue(), clBlack);
    EXPECT_FALSE(label->UnderLine()->Selected());
    label->SetState(S::Selected);
    // After setUpTitleLabel, Selected shows an arrow cursor and no underline, unlike a default
    // label. Active then leaves no cursor set at all.
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(label->font().underline());
    label->SetState(S::Active);
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetCursor));
}

}  // namespace
}  // namespace numora
