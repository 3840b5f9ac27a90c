/*
 * Paints FlatGroupBox as a flat-coloured frame whose top edge runs behind the caption.
 */
#include "widgets/flat_group_box.h"

#include <QPainter>

#include "widgets/flat_style.h"

namespace numora {

FlatGroupBox::FlatGroupBox(QWidget* parent) : QWidget(parent) {}

void FlatGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    // Starting the frame half a line down centres the caption on its edge; a 16-pixel line gives
    // top 8.
    const int top = fm.height() / 2;
    p.setPen(flatFrameColor());
    p.drawRect(0, top, width() - 1, height() - top - 1);
    const int textWidth = fm.horizontalAdvance(m_caption);
    const QRect textRect(8, 0, textWidth + 4, fm.height());
    // Filling the caption box erases the frame line behind the text.
    p.fillRect(textRect, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(textRect, Qt::AlignCenter, m_caption);
}

}  // namespace numora
