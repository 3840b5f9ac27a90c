/*
 * The link's colour and cursor depend on two flags and on the enabled state. Each event that
 * changes any of these calls restyle, which writes textColor into the palette's WindowText and
 * chooses the cursor.
 */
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
    // Greyed as the XP buttons' captions are while the link cannot be used.
    if (!isEnabled()) return QColor(161, 161, 146);
    // Hover is checked before use, so a link that has already been used still turns red under the
    // mouse.
    if (m_hovered) return colorRed();
    if (m_used) return colorPurple();
    return colorBlue();
}

void XpUrl::restyle() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, textColor());
    setPalette(pal);
    // The hand cursor shows only when the link is both hovered and enabled.
    setCursor(m_hovered && isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void XpUrl::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Enabling or disabling the label changes textColor, so the palette has to be refreshed.
    if (event->type() == QEvent::EnabledChange) restyle();
}

void XpUrl::mousePressEvent(QMouseEvent* event) {
    // Nothing ever clears m_used, so once the link is pressed it stays purple.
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
