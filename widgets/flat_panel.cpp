/*
 * Paints FlatPanel by filling it with the parent's window colour, or its own when it has no
 * parent, then drawing a one-pixel frame: highlight on top and left, shadow on bottom and right.
 */
#include "widgets/flat_panel.h"

#include <QPainter>

namespace numora {

FlatPanel::FlatPanel(QWidget* parent) : QWidget(parent) {}

// Sets both frame colours and asks for one repaint.
void FlatPanel::setFrameColors(const QColor& highlight, const QColor& shadow) {
    m_highlight = highlight;
    m_shadow = shadow;
    update();
}

void FlatPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor fill = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                       : palette().color(QPalette::Window);
    p.fillRect(rect(), fill);
    const int r = width() - 1, b = height() - 1;
    p.setPen(m_highlight);
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(m_shadow);
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
}

}  // namespace numora
