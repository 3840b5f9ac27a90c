#include "widgets/xp_url.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "widgets/flat_style.h"

namespace numora {

XpUrl::XpUrl(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    restyle();
}

QColor XpUrl::textColor() const {
    if (m_hovered) return colorRed();
    if (m_used) return colorPurple();
    return colorBlue();
}

void XpUrl::restyle() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, textColor());
    setPalette(pal);
    setCursor(m_hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void XpUrl::mousePressEvent(QMouseEvent* event) {
    m_used = true;
    restyle();
    event->accept();
    emit pressed();
}

void XpUrl::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    restyle();
    QLabel::enterEvent(event);
}

void XpUrl::leaveEvent(QEvent* event) {
    m_hovered = false;
    restyle();
    QLabel::leaveEvent(event);
}

}  // namespace numora
