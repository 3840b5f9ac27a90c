/*
 * Draws a window's whole frame in place of the system one and makes it behave like one. The frame
 * fills the window and holds a caption bar with three self-drawn CaptionButtons, a border, and a
 * client panel that takes the rest. An event filter on the whole application sees mouse events for
 * every widget of this window and passes them to handleMouse. handleMouse resizes the window from
 * the edge bands and moves it from the caption bar. It asks the platform to do the drag first and
 * otherwise drags by hand, keeping state in m_drag, m_edges, m_pressGlobal and m_startGeometry
 * between press, move and release. Activation changes repaint the caption, because its colours
 * follow isActiveWindow.
 */
#include "app/window_frame.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWindow>

#include "widgets/flat_style.h"

namespace numora {

namespace {

// With the 29-pixel caption bar, a 21-pixel button sits at y = (29 - 21) / 2 + 1 = 5, leaving 4
// pixels above and below it.
constexpr int kButtonSize = 21;
constexpr int kCloseRightInset = 8;
constexpr int kButtonGap = 2;

// The caption bar's buttons draw themselves: a rounded square with a glyph, XP fashion.
class CaptionButton : public QToolButton {
  public:
    enum class Glyph { Close, Minimize, Help };
    // The button's size is fixed, so layoutChildren only moves it and never resizes it.
    CaptionButton(Glyph glyph, QWidget* parent) : QToolButton(parent), m_glyph(glyph) {
        setFixedSize(kButtonSize, kButtonSize);
        // Without focus, a click on a caption button leaves keyboard focus where it was in the
        // client panel.
        setFocusPolicy(Qt::NoFocus);
        // WA_Hover repaints the button when the pointer enters or leaves it, so the underMouse()
        // test in paintEvent takes effect at once.
        setAttribute(Qt::WA_Hover);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel outline on pixel centres, so the antialiased
        // border stays sharp. For a 21 x 21 button, r is 20 x 20.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor top = m_glyph == Glyph::Close ? QColor(232, 136, 104) : QColor(120, 170, 255);
        QColor bottom = m_glyph == Glyph::Close ? QColor(200, 60, 30) : QColor(40, 100, 230);
        // Hovering lightens both ends of the gradient by 15 per cent.
        if (underMouse()) {
            top = top.lighter(115);
            bottom = bottom.lighter(115);
        }
        // Pressing swaps the ends, so the gradient runs dark to light and the button looks pushed
        // in.
        if (isDown()) std::swap(top, bottom);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setBrush(g);
        p.setPen(QPen(Qt::white, 1));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // The glyph box is inset 6 pixels from r. On a 21-pixel button that leaves an 8 x 8 square
        // for the cross, or for the minimise bar along its bottom-left half.
        const QRectF c = r.adjusted(6, 6, -6, -6);
        switch (m_glyph) {
            case Glyph::Close:
                p.drawLine(c.topLeft(), c.bottomRight());
                p.drawLine(c.topRight(), c.bottomLeft());
                break;
            case Glyph::Minimize:
                p.drawLine(QPointF(c.left(), c.bottom()), QPointF(c.center().x(), c.bottom()));
                break;
            case Glyph::Help: {
                QFont f = font();
                f.setBold(true);
                f.setPixelSize(13);
                p.setFont(f);
                // The "?" is centred in the full button rect, not in the smaller glyph box.
                p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
                break;
            }
        }
    }

  private:
    Glyph m_glyph;
};

}  // namespace

// The frame is a child of the window it draws, and every part it creates is its own child. The
// window must already exist, because its rect and title are read here and later.
WindowFrame::WindowFrame(QWidget* window) : QWidget(window), m_window(window) {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("Panel2"));
    // The client area shows the button-face colour, not the frame's cream.
    m_client->setAutoFillBackground(true);
    QPalette clientPalette = m_client->palette();
    // The client panel takes its Window colour from Button in its own palette copy; the frame and
    // other widgets keep theirs.
    clientPalette.setColor(QPalette::Window, clientPalette.color(QPalette::Button));
    m_client->setPalette(clientPalette);
    m_close = new CaptionButton(CaptionButton::Glyph::Close, this);
    m_minimize = new CaptionButton(CaptionButton::Glyph::Minimize, this);
    m_help = new CaptionButton(CaptionButton::Glyph::Help, this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_minimize->setObjectName(QStringLiteral("minimizeButton"));
    m_help->setObjectName(QStringLiteral("helpButton"));
    // The buttons act on the window itself, not on the frame: close closes the window and minimise
    // calls showMinimized.
    connect(m_close, &QToolButton::clicked, window, &QWidget::close);
    connect(m_minimize, &QToolButton::clicked, window, &QWidget::showMinimized);
    // The help button is shown but has no handler.
    setMouseTracking(true);
    m_client->setMouseTracking(true);
    // An application-wide filter sees mouse events for every widget of the window, including the
    // client panel's children, before those widgets do. eventFilter narrows this down to the
    // window.
    qApp->installEventFilter(this);
    // The frame fills the window. A hidden widget gets its resize event only when shown, so
    // the client panel is laid out here as well: it has its size from the start.
    setGeometry(window->rect());
    layoutChildren();
}

QColor WindowFrame::captionTextColor() const {
    // The inactive colour is a grey, so the title dims along with the paler inactive gradient in
    // paintEvent.
    return m_window->isActiveWindow() ? QColor(Qt::white) : QColor(212, 208, 200);
}

Qt::Edges WindowFrame::edgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    // A maximised window has no resize bands, so every point gives no edges and the cursor stays
    // an arrow.
    if (m_window->isMaximized()) return edges;
    const int w = m_window->width(), h = m_window->height();
    // The point is in window coordinates. Points outside the window, which a grabbed mouse can
    // report, give no edges.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h) return edges;
    // The bands reach past the 3-pixel border into the client panel. A corner point sets two
    // flags; for a 400-pixel-wide window, x = 2 gives LeftEdge and x = 397 gives RightEdge.
    if (pos.x() < 5) edges |= Qt::LeftEdge;
    if (pos.y() < 5) edges |= Qt::TopEdge;
    if (pos.x() >= w - 4) edges |= Qt::RightEdge;
    if (pos.y() >= h - 4) edges |= Qt::BottomEdge;
    return edges;
}

// Only the dragged edges move; the opposite edges stay where they were in start. QRect's right and
// bottom are inclusive, so a width of 100 means right - left = 99. For example, with start left 0,
// right 299 and a left-edge delta of +250, left becomes min(250, 200) = 200, giving a width of
// 100.
QRect WindowFrame::resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta) {
    int left = start.left(), top = start.top(), right = start.right(), bottom = start.bottom();
    if (edges & Qt::LeftEdge) left = std::min(left + delta.x(), right - kMinimumSize + 1);
    // The right edge is clamped against left, which may already have been clamped on the line
    // above. Top and bottom work the same way.
    if (edges & Qt::RightEdge) right = std::max(right + delta.x(), left + kMinimumSize - 1);
    if (edges & Qt::TopEdge) top = std::min(top + delta.y(), bottom - kMinimumSize + 1);
    if (edges & Qt::BottomEdge) bottom = std::max(bottom + delta.y(), top + kMinimumSize - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void WindowFrame::layoutChildren() {
    // The client panel starts under the caption bar and inside the side borders: at (3, 29), with
    // size (width - 6) x (height - 32).
    m_client->setGeometry(kBorder, kCaptionHeight, width() - 2 * kBorder,
                          height() - kCaptionHeight - kBorder);
    const int y = (kCaptionHeight - kButtonSize) / 2 + 1;
    // Buttons are placed right to left from the right edge: close at width - 29, minimise at width
    // - 52, help at width - 75, each 2 pixels from the next.
    int x = width() - kCloseRightInset - kButtonSize;
    m_close->move(x, y);
    x -= kButtonSize + kButtonGap;
    m_minimize->move(x, y);
    x -= kButtonSize + kButtonGap;
    m_help->move(x, y);
}

void WindowFrame::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void WindowFrame::changeEvent(QEvent* event) {
    // The caption's gradient and text colour depend on activation, so the whole frame is
    // repainted.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}

bool WindowFrame::event(QEvent* event) {
    // A child hears of its window's activation through these, not ActivationChange.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

// The caption bar is painted over the cream fill, and the outline is drawn last of the backgrounds
// so that it also edges the caption bar.
void WindowFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), frameCream());

    // Caption bar: a blue gradient with a lighter top line.
    const QRect bar(0, 0, width(), kCaptionHeight);
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    const bool active = m_window->isActiveWindow();
    // Both sets of stops share one shape: a lighter band at 12 per cent over a colour that darkens
    // toward the bottom. The active set is saturated blue; the inactive set is paler.
    g.setColorAt(0.0, active ? QColor(9, 97, 229) : QColor(122, 150, 223));
    g.setColorAt(0.12, active ? QColor(61, 149, 255) : QColor(157, 185, 235));
    g.setColorAt(0.5, active ? QColor(0, 84, 227) : QColor(122, 150, 223));
    g.setColorAt(1.0, active ? QColor(0, 61, 215) : QColor(110, 138, 212));
    p.fillRect(bar, g);

    // Border: the cream band with a darker outline.
    p.setPen(QColor(160, 150, 131));
    // Shrinking by one pixel keeps the 1-pixel rectangle inside the widget; otherwise its right
    // and bottom lines would fall outside it.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Icon and caption.
    const QPixmap icon = m_window->windowIcon().pixmap(16, 16);
    int textLeft = 8;
    if (!icon.isNull()) {
        // A 16-pixel icon is centred vertically at y = (29 - 16) / 2 = 6. The title then starts at
        // 28 instead of 8.
        p.drawPixmap(6, (kCaptionHeight - 16) / 2, icon);
        textLeft = 28;
    }
    // The menu font of a Chinese desktop: the window's own face, 12 pixels, bold. Taking
    // the window's face also spares a font search for the caption's Chinese characters.
    QFont f = m_window->font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    // The title's box ends 4 pixels before the help button, so a long title is clipped there
    // rather than drawn under the buttons.
    const QRect textRect(textLeft, 0, m_help->x() - textLeft - 4, kCaptionHeight);
    const QString caption = m_window->windowTitle();
    p.setPen(Qt::black);
    // A black copy offset one pixel down and right is drawn first as a shadow, then the title in
    // the activation colour on top of it.
    p.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.setPen(captionTextColor());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the event go on to its target, so only events that handleMouse reports
    // as handled are stopped.
    if (!watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // The filter is application-wide, so widgets of any other top-level window are let through
    // untouched.
    if (target->window() != m_window) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return handleMouse(target, event);
        default:
            return false;
    }
}

bool WindowFrame::handleMouse(QWidget* target, QEvent* event) {
    // The cast is sound because eventFilter passes only the four mouse event types here.
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    const QPoint inWindow = m_window->mapFromGlobal(global);

    if (event->type() == QEvent::MouseMove) {
        if (m_drag == Drag::Move) {
            // The window moves by the total distance from the press, measured from the geometry
            // saved at the press, so rounding does not build up over many moves.
            m_window->move(m_startGeometry.topLeft() + (global - m_pressGlobal));
            return true;
        }
        if (m_drag == Drag::Resize) {
            m_window->setGeometry(
                resizedGeometry(m_startGeometry, m_edges, global - m_pressGlobal));
            return true;
        }
        // The cursor is set only over the frame and the client panel, and only while no button is
        // held. Other widgets inside the client panel keep their own cursors.
        if (me->buttons() == Qt::NoButton && (target == this || target == m_client)) {
            const Qt::Edges edges = edgesAt(inWindow);
            Qt::CursorShape shape = Qt::ArrowCursor;
            // Corner pairs take the diagonal cursors first, because their edges would also match
            // the single-edge tests below.
            if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                shape = Qt::SizeFDiagCursor;
            else if (edges == (Qt::RightEdge | Qt::TopEdge) ||
                     edges == (Qt::LeftEdge | Qt::BottomEdge))
                shape = Qt::SizeBDiagCursor;
            else if (edges & (Qt::LeftEdge | Qt::RightEdge))
                shape = Qt::SizeHorCursor;
            else if (edges & (Qt::TopEdge | Qt::BottomEdge))
                shape = Qt::SizeVerCursor;
            if (edges)
                target->setCursor(shape);
            else
                target->unsetCursor();
        }
        // Hover moves are not consumed, so widgets under the pointer still get them.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The release is consumed only when it ends a hand-made drag. A drag run by the platform
        // never set m_drag.
        if (m_drag != Drag::None) {
            m_drag = Drag::None;
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // No maximise button, so a double-click on the caption bar does nothing.
        return target == this && inWindow.y() < kCaptionHeight;
    }
    // Only the left button starts a drag; other presses go on to their target.
    if (me->button() != Qt::LeftButton) return false;

    // Edges are tested before the caption, so a press in the top 5 pixels of the caption bar
    // resizes instead of moving. This test holds whatever widget was pressed.
    const Qt::Edges edges = edgesAt(inWindow);
    if (edges) {
        QWindow* handle = m_window->windowHandle();
        // startSystemResize returns false where the platform cannot run the drag itself. The state
        // saved below then lets the move and release branches resize by hand.
        if (handle && handle->startSystemResize(edges)) return true;
        m_drag = Drag::Resize;
        m_edges = edges;
        m_pressGlobal = global;
        m_startGeometry = m_window->geometry();
        return true;
    }
    // Only a press on the frame widget itself moves the window. A press on a caption button
    // targets the button, so it fails this test and reaches the button.
    if (target == this && inWindow.y() < kCaptionHeight) {
        QWindow* handle = m_window->windowHandle();
        if (handle && handle->startSystemMove()) return true;
        m_drag = Drag::Move;
        m_pressGlobal = global;
        m_startGeometry = m_window->geometry();
        return true;
    }
    return false;
}

}  // namespace numora
