#include "widgets/ant_desc.h"

#include <QApplication>
#include <QPalette>

namespace numora {

namespace {

// Palette entry standing in for each system colour index (0..30); the text colours that have a
// disabled look use the disabled group.
struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

SystemColor systemColor(uint32_t index) {
    constexpr auto A = QPalette::Active;
    switch (index) {
        case 0:
            return {A, QPalette::Button};  // scroll bar
        case 1:
            return {A, QPalette::Window};  // desktop
        case 2:
            return {A, QPalette::Highlight};  // active caption
        case 3:
            return {QPalette::Inactive, QPalette::Highlight};  // inactive caption
        case 4:
            return {A, QPalette::Window};  // menu
        case 5:
            return {A, QPalette::Base};  // window
        case 6:
            return {A, QPalette::Shadow};  // window frame
        case 7:
            return {A, QPalette::WindowText};  // menu text
        case 8:
            return {A, QPalette::WindowText};  // window text
        case 9:
            return {A, QPalette::HighlightedText};  // caption text
        case 10:
            return {A, QPalette::Button};  // active border
        case 11:
            return {A, QPalette::Button};  // inactive border
        case 12:
            return {A, QPalette::Mid};  // application workspace
        case 13:
            return {A, QPalette::Highlight};  // highlight
        case 14:
            return {A, QPalette::HighlightedText};  // highlight text
        case 15:
            return {A, QPalette::Button};  // button face
        case 16:
            return {A, QPalette::Dark};  // button shadow
        case 17:
            return {QPalette::Disabled, QPalette::WindowText};  // grey text
        case 18:
            return {A, QPalette::ButtonText};  // button text
        case 19:
            return {QPalette::Inactive, QPalette::HighlightedText};  // inactive caption text
        case 20:
            return {A, QPalette::Light};  // button highlight
        case 21:
            return {A, QPalette::Shadow};  // 3D dark shadow
        case 22:
            return {A, QPalette::Midlight};  // 3D light
        case 23:
            return {A, QPalette::ToolTipText};  // info text
        case 24:
            return {A, QPalette::ToolTipBase};  // info background
        case 26:
            return {A, QPalette::Link};  // hot-tracked item
        case 27:
            return {A, QPalette::Highlight};  // caption gradient, active
        case 28:
            return {QPalette::Inactive, QPalette::Highlight};  // caption gradient, inactive
        case 29:
            return {A, QPalette::Highlight};  // menu highlight
        case 30:
            return {A, QPalette::Window};  // menu bar
        default:
            return {A, QPalette::Window};
    }
}

}  // namespace

QColor colorToQColor(TColor color) {
    if (color & clSystemColor) {
        const SystemColor sc = systemColor(color & 0xFF);
        return QApplication::palette().color(sc.group, sc.role);
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

std::optional<Qt::CursorShape> cursorShape(TCursor cursor) {
    switch (cursor) {
        case crNone:
            return Qt::BlankCursor;
        case crArrow:
            return Qt::ArrowCursor;
        case crCross:
            return Qt::CrossCursor;
        case crIBeam:
            return Qt::IBeamCursor;
        case -5:
            return Qt::SizeAllCursor;  // size
        case -6:
            return Qt::SizeBDiagCursor;  // size NE-SW
        case -7:
            return Qt::SizeVerCursor;  // size N-S
        case -8:
            return Qt::SizeFDiagCursor;  // size NW-SE
        case -9:
            return Qt::SizeHorCursor;  // size W-E
        case -10:
            return Qt::UpArrowCursor;
        case crHourGlass:
            return Qt::WaitCursor;
        case -12:
            return Qt::DragMoveCursor;  // drag
        case -13:
            return Qt::ForbiddenCursor;  // no drop
        case -14:
            return Qt::SplitHCursor;
        case -15:
            return Qt::SplitVCursor;
        case -16:
            return Qt::DragCopyCursor;  // multi-drag
        case -17:
            return Qt::WaitCursor;  // database wait
        case crNo:
            return Qt::ForbiddenCursor;
        case -19:
            return Qt::BusyCursor;  // application starting
        case -20:
            return Qt::WhatsThisCursor;  // help
        case crHandPoint:
            return Qt::PointingHandCursor;
        case -22:
            return Qt::SizeAllCursor;
        default:
            return std::nullopt;
    }
}

}  // namespace numora
