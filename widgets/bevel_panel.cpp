/*
 * Paints BevelPanel by filling it with the palette's window colour, then drawing a two-pixel bevel
 * from the Dark and Light roles, then centring the caption in the WindowText colour.
 */
#include "widgets/bevel_panel.h"

#include <QPainter>

namespace numora {

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    // r and b are the last pixel column and row: a 100×40 panel gets outer lines at x 99 and y 39,
    // and inner lines at 98 and 38.
    const int r = width() - 1, b = height() - 1;
    // Lowered outer bevel.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
    // Raised inner bevel.
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(1, 1, r - 1, 1);
    p.drawLine(1, 1, 1, b - 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(1, b - 1, r - 1, b - 1);
    p.drawLine(r - 1, 1, r - 1, b - 1);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, m_caption);
}

}  // namespace numora
