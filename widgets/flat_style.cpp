/*
 * Holds the shared flat-look helpers: an edit-control style sheet, pixel-sized fonts read from
 * each widget's "layoutFont" property, framed and bevelled panels, a group box, an XP-style button
 * and link label, and two widgets that store GBK byte rows and decode them only for display. XpUrl
 * works out its colour and cursor again from its hovered, used and enabled flags whenever one of
 * them changes. RecordMemo treats its stored byte rows as the source and rebuilds the shown text
 * from them after a deletion.
 */
#include "widgets/flat_style.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/fonts.h"
#include "platform/gbk.h"

namespace numora {

QString flatControlStyleSheet() {
    return QStringLiteral(
        "QLineEdit, QPlainTextEdit, QListView, QComboBox {"
        " border: 1px solid rgb(160,150,131); background: white; }"
        "QLineEdit:disabled { background: rgb(236,236,236); }"
        "QComboBox QAbstractItemView { border: 1px solid rgb(160,150,131); }");
}

// The family is passed through debianFace first; the size is set in pixels rather than points.
QFont layoutFont(const char* family, int pixelHeight, bool bold) {
    QFont font(debianFace(QString::fromUtf8(family)));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void applyLayoutFonts(QWidget* root) {
    // findChildren searches recursively, and prepending root means root itself is handled as well.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QVariant fontText = widget->property("layoutFont");
        if (!fontText.isValid()) continue;
        // Missing parts give defaults: "family,12" gives a non-bold font, and a missing or
        // non-numeric size becomes 0 through toInt.
        const QStringList parts = fontText.toString().split(QLatin1Char(','));
        // The UTF-8 bytes are held in a local so constData stays valid for the whole layoutFont
        // call.
        const QByteArray family = parts.value(0).toUtf8();
        const bool bold = parts.value(2) == QLatin1String("bold");
        widget->setFont(layoutFont(family.constData(), parts.value(1).toInt(), bold));
    }
}

FlatPanel::FlatPanel(QWidget* parent) : QWidget(parent) {}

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
    // For a 50×20 panel the right edge is drawn at x 49 and the bottom edge at y 19.
    const int r = width() - 1, b = height() - 1;
    p.setPen(m_highlight);
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(m_shadow);
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
}

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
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
    // The inner bevel sits one pixel inside the outer one, with Light and Dark swapped so it looks
    // raised.
    p.drawLine(1, 1, r - 1, 1);
    p.drawLine(1, 1, 1, b - 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(1, b - 1, r - 1, b - 1);
    p.drawLine(r - 1, 1, r - 1, b - 1);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, m_caption);
}

FlatGroupBox::FlatGroupBox(QWidget* parent) : QWidget(parent) {}

void FlatGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    p.setPen(flatFrameColor());
    p.drawRect(0, top, width() - 1, height() - top - 1);
    const int textWidth = fm.horizontalAdvance(m_caption);
    // The caption box starts 8 pixels in and is 4 pixels wider than the text, leaving 2 pixels of
    // gap on each side.
    const QRect textRect(8, 0, textWidth + 4, fm.height());
    p.fillRect(textRect, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(textRect, Qt::AlignCenter, m_caption);
}

XpButton::XpButton(QWidget* parent) : QPushButton(parent) {
    // The base rule sets the border and face; the hover, focus, pressed and disabled rules each
    // override part of it for that state.
    setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid rgb(0,60,116); border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.85 #ecebe6,"
        " stop:1 #d6d0c5); color: black; }"
        "QPushButton:hover { border: 1px solid rgb(230,160,40); }"
        "QPushButton:focus { border: 1px solid rgb(100,130,210); }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3e2da,"
        " stop:1 #f4f3ee); }"
        "QPushButton:disabled { border: 1px solid rgb(201,199,186); color: rgb(161,161,146);"
        " background: rgb(245,244,234); }"));
}

XpUrl::XpUrl(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    restyle();
}

QColor XpUrl::textColor() const {
    // Greyed as the XP buttons' captions are while the link cannot be used.
    if (!isEnabled()) return QColor(161, 161, 146);
    if (m_hovered) return colorRed();
    if (m_used) return colorPurple();
    return colorBlue();
}

void XpUrl::restyle() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, textColor());
    setPalette(pal);
    // The enter, leave and press handlers and enabled changes all call this, which keeps colour
    // and cursor in step with the flags.
    setCursor(m_hovered && isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void XpUrl::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Only enabled changes need a restyle here; hover and use are handled by their own events.
    if (event->type() == QEvent::EnabledChange) restyle();
}

void XpUrl::mousePressEvent(QMouseEvent* event) {
    // The flag is set before the signal is emitted, so a slot that reads used() already sees true.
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

void ByteLabel::setBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    setText(fromGbk(bytes));
}

RecordMemo::RecordMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Wrapping happens only on screen; the stored rows are never split.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
}

void RecordMemo::appendLine(const QByteArray& line) {
    // Appends to the stored rows and to the display together, so both keep the same order without
    // a full rebuild.
    m_lines.append(line);
    appendPlainText(fromGbk(line));
}

void RecordMemo::deleteLine(qsizetype index) {
    // Negative or too-large indexes return without changing anything.
    if (index < 0 || index >= m_lines.size()) return;
    m_lines.removeAt(index);
    refresh();
}

void RecordMemo::refresh() {
    QString text;
    // Joins the decoded rows with newlines and adds none after the last row; setPlainText then
    // replaces the whole document.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i) text += QLatin1Char('\n');
        text += fromGbk(m_lines[i]);
    }
    setPlainText(text);
}

}  // namespace numora
