#pragma once

#include <QByteArray>
#include <QColor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "files/text_rows.h"

namespace numora {

// Colours the window's layout names.
inline QColor flatFrameColor() {
    return QColor(160, 150, 131);
}  // 8623776
inline QColor frameCream() {
    return QColor(248, 246, 230);
}  // 15136504
inline QColor colorGreen() {
    return QColor(0, 128, 0);
}
inline QColor colorBlue() {
    return QColor(0, 0, 255);
}
inline QColor colorRed() {
    return QColor(255, 0, 0);
}
inline QColor colorPurple() {
    return QColor(128, 0, 128);
}

// The style sheet that gives edit fields, text boxes, lists and drop-down boxes their flat
// one-pixel frame.
QString flatControlStyleSheet();

// A font by the layout's name and character height in pixels, drawn with its Debian face.
QFont layoutFont(const char* family, int pixelHeight, bool bold = false);

// Forms name fonts in pixels, which Designer's font property cannot: a widget's
// "layoutFont" property holds "family,pixels" or "family,pixels,bold". Gives root and every
// widget below it that has one that font.
void applyLayoutFonts(QWidget* root);

// A panel with a one-pixel frame (top and left in the highlight colour, bottom and right in
// the shadow colour) that fills itself with its parent's colour, so it hides what lies
// below it in the stacking order.
class FlatPanel : public QWidget {
    Q_OBJECT
  public:
    explicit FlatPanel(QWidget* parent = nullptr);
    void setFrameColors(const QColor& highlight, const QColor& shadow);
    QColor highlightColor() const { return m_highlight; }
    QColor shadowColor() const { return m_shadow; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_highlight = flatFrameColor();
    QColor m_shadow = flatFrameColor();
};

// A panel with a lowered outer and a raised inner bevel, and a centred caption.
class BevelPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
  public:
    explicit BevelPanel(QWidget* parent = nullptr);
    void setCaption(const QString& caption) {
        m_caption = caption;
        update();
    }
    QString caption() const { return m_caption; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_caption;
};

// A group box with a flat frame and its caption on the top edge.
class FlatGroupBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
  public:
    explicit FlatGroupBox(QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) {
        m_caption = caption;
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_caption;
};

// Push button of the XP look: rounded, light gradient face, dark blue border.
class XpButton : public QPushButton {
    Q_OBJECT
  public:
    explicit XpButton(QWidget* parent = nullptr);
};

// The web link label: underlined, red with a hand cursor under the mouse, purple once
// used, grey while disabled. Any mouse button's press (not release) marks it used and
// emits pressed().
class XpUrl : public QLabel {
    Q_OBJECT
  public:
    explicit XpUrl(QWidget* parent = nullptr);
    bool used() const { return m_used; }
    bool hovered() const { return m_hovered; }
    QColor textColor() const;

  signals:
    void pressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void restyle();
    bool m_used = false;
    bool m_hovered = false;
};

// A label whose caption is a row of GBK bytes, kept as they are and decoded only to show.
class ByteLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ByteLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    void setBytes(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }

  private:
    QByteArray m_bytes;
};

// A read-only text box that holds its lines as GBK byte rows (the record list). It wraps
// long lines on screen only.
class RecordMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit RecordMemo(QWidget* parent = nullptr);
    const Rows& lines() const { return m_lines; }
    void appendLine(const QByteArray& line);
    void deleteLine(qsizetype index);  // nothing happens for an index that is no line

  private:
    void refresh();
    Rows m_lines;
};

}  // namespace numora
