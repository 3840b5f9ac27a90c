/*
 * Lays out and paints the status bar. paintEvent draws the sunken hint panel at the left with its
 * text centred. placePupilLink puts the two child widgets to the panel's right: the pupil link
 * flush with the right end, and the network note between the panel and the link. Every change that
 * can alter their sizes ends in placePupilLink: new pupil or network text, a resize, or a font
 * change.
 */
#include "app/status_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "widgets/flat_style.h"
#include "widgets/xp_url.h"

namespace numora {

namespace {

// Room between the link and the status bar's right end.
constexpr int kLinkMargin = 6;

}  // namespace

HintStatusBar::HintStatusBar(QWidget* parent)
    : QWidget(parent), m_pupilLink(new XpUrl(this)), m_networkLabel(new QLabel(this)) {
    m_networkLabel->setObjectName(QStringLiteral("NetworkStatus"));
    m_networkLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_networkLabel->hide();
    m_pupilLink->setObjectName(QStringLiteral("PupilLink"));
    m_pupilLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyLinkFont();
}

void HintStatusBar::setPanelText(const QString& text) {
    // The panel text is painted, not held by a child widget, so a new text needs only update();
    // equal text skips the repaint.
    if (text == m_text) return;
    m_text = text;
    update();
}

void HintStatusBar::setPupilText(const QString& text) {
    m_pupilLink->setText(text);
    placePupilLink();
}

void HintStatusBar::setNetworkText(const QString& text, const QString& hint) {
    m_networkLabel->setText(text);
    // The hint is dropped together with the text, so the hidden label carries no tooltip.
    m_networkLabel->setToolTip(text.isEmpty() ? QString() : hint);
    m_networkLabel->setVisible(!text.isEmpty());
    placePupilLink();
}

void HintStatusBar::placePupilLink() {
    // Only the text is the link: the rest of the bar keeps the arrow pointer.
    const int width =
        qMin(m_pupilLink->sizeHint().width(), this->width() - kPanelWidth - 2 * kLinkMargin);
    // The link gets its natural width, capped by what the panel and both margins leave. On a bar
    // 400 wide the cap is 400 − 100 − 12 = 288, so a 90-pixel link starts at 400 − 6 − 90 = 304.
    const int linkLeft = this->width() - kLinkMargin - width;
    // qMax(0, …) keeps the width from going negative when the bar is narrower than the panel plus
    // margins.
    m_pupilLink->setGeometry(linkLeft, 2, qMax(0, width), height() - 2);
    const int left = kPanelWidth + kLinkMargin;
    // The note starts 6 pixels after the panel, at 106, and must end 6 pixels before the link.
    // With the link at 304 it gets at most 304 − 6 − 106 = 192 pixels.
    const int noteWidth = qMin(m_networkLabel->sizeHint().width(), linkLeft - kLinkMargin - left);
    m_networkLabel->setGeometry(left, 2, qMax(0, noteWidth), height() - 2);
}

void HintStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePupilLink();
}

void HintStatusBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The link holds its own copy of the bar's font, so it must be derived again here.
    if (event->type() == QEvent::FontChange) applyLinkFont();
}

void HintStatusBar::applyLinkFont() {
    // The window font, underlined, also when the bar's font changes after the link is made.
    QFont f = font();
    f.setUnderline(true);
    m_pupilLink->setFont(f);
    // An underlined font changes the link's size hint, so the link is placed again.
    placePupilLink();
}

void HintStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    // Dark lines on the top and left and light ones on the bottom and right make the panel look
    // sunken. Its top at 2 matches the link and the note.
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
