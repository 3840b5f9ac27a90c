#include "app/status_bar.h"

#include <QPainter>

namespace numora {

HintStatusBar::HintStatusBar(QWidget* parent) : QWidget(parent) {}

void HintStatusBar::setPanelText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    update();
}

void HintStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    const QRect panel(0, 2, kPanelWidth, height() - 2);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(panel.topLeft(), panel.topRight());
    p.drawLine(panel.topLeft(), panel.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(panel.bottomLeft(), panel.bottomRight());
    p.drawLine(panel.topRight(), panel.bottomRight());
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(panel.adjusted(2, 1, -2, -1), Qt::AlignCenter, m_text);
}

}  // namespace numora
