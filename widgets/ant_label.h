#pragma once

#include <QFont>
#include <QFrame>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "widgets/ant_desc.h"

class QPainter;

namespace numora {

enum class TAlignment { LeftJustify, RightJustify, Center };
enum class TTextLayout { Top, Center, Bottom };

// A caption whose colours, cursor and underline follow the mouse: Normal, Selected while the
// pointer is over it, Active while the left button is held on it, Disabled while disabled. The
// text is drawn twice, a back copy offset by (Color3dXDepth, Color3dYDepth) under the front copy,
// unless Color3d is off. "&x" in the caption underlines x; "&&" shows "&".
//
// Owners set the properties, then call Loaded() once, which sizes the label and applies the
// state matching Enabled.
class TantCustomLabel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
  public:
    // Text drawing flags (the values of the Windows DrawText flags they stand for).
    static constexpr int DT_LEFT = 0x0000;
    static constexpr int DT_CENTER = 0x0001;
    static constexpr int DT_RIGHT = 0x0002;
    static constexpr int DT_WORDBREAK = 0x0010;
    static constexpr int DT_EXPANDTABS = 0x0040;
    static constexpr int DT_CALCRECT = 0x0400;  // measure only: the needed rect comes back in rect

    explicit TantCustomLabel(QWidget* parent = nullptr);
    ~TantCustomLabel() override;

    // --- state ---
    TantRunTimeState State() const { return m_state; }
    void SetState(TantRunTimeState state);
    bool MouseInside() const { return m_mouseInside; }
    bool MouseDown() const { return m_mouseDown; }

    // Whether the label reacts to the mouse by switching state.
    bool Active() const { return m_active; }
    void SetActive(bool value);

    bool Color3d() const { return m_color3d; }
    void SetColor3d(bool value);
    int32_t Color3dXDepth() const { return m_color3dXDepth; }
    void SetColor3dXDepth(int32_t value);
    int32_t Color3dYDepth() const { return m_color3dYDepth; }
    void SetColor3dYDepth(int32_t value);

    // Per-state values; the label owns them.
    TantRunTimeColorDesc* ColorFront() const { return m_colorFront.get(); }
    TantRunTimeColorDesc* ColorBack() const { return m_colorBack.get(); }
    TantRunTimeCursorDesc* Cursors() const { return m_cursors.get(); }
    TantRunTimeBooleanDesc* UnderLine() const { return m_underLine.get(); }

    // Called after the state has followed the pointer in or out.
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    // Left button pressed and released on the enabled label.
    std::function<void()> OnClick;

    // --- label properties ---
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    // Off: the client area is filled with the window colour the label inherits from its parent.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    // The font colour last applied by a state switch (mirrored into the WindowText palette role).
    TColor FontColor() const { return m_fontColor; }
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    // QWidget::setEnabled followed by the matching state (Normal or Disabled), even when the
    // value does not change.
    void SetEnabled(bool value);

    // Sizes the label to its caption (when AutoSize is on) and applies the Enabled state.
    void Loaded();
    // Resizes to the measured caption when AutoSize is on; a right-aligned label keeps its
    // right edge.
    void AdjustBounds();
    // The rect the caption needs, measured from the client rect the way AdjustBounds does.
    QRect measureCaption();

  protected:
    // Every repaint the label asks for goes through here.
    virtual void Invalidate();
    // Draws the caption into rect with the current state's colours, or with DT_CALCRECT
    // measures it and returns the needed rect (left edge moved to 0) in rect.
    virtual void DoDrawText(QRect& rect, int flags);
    // One DrawText call: with DT_CALCRECT sets rect to its top-left plus the text's size and
    // draws nothing (painter is null then); otherwise draws text inside rect (clipped to it) in
    // the painter's pen colour, aligned by DT_LEFT/DT_CENTER/DT_RIGHT, top-aligned.
    virtual void drawTextPrimitive(QPainter* painter, const QFont& font, QRect& rect, int flags,
                                   const QString& text);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool tracking() const { return isEnabled() && m_active; }
    void mouseEntered();
    void mouseLeft();
    void drawIn(TColor color, const QFont& font, QRect& rect, int flags, const QString& text);

    TantRunTimeState m_state = TantRunTimeState::Normal;
    bool m_mouseInside = false;
    bool m_mouseDown = false;
    bool m_active = true;
    bool m_color3d = true;
    int32_t m_color3dXDepth = 1;
    int32_t m_color3dYDepth = 1;
    std::unique_ptr<TantRunTimeColorDesc> m_colorFront;
    std::unique_ptr<TantRunTimeColorDesc> m_colorBack;
    std::unique_ptr<TantRunTimeCursorDesc> m_cursors;
    std::unique_ptr<TantRunTimeBooleanDesc> m_underLine;

    QString m_caption;
    TAlignment m_alignment = TAlignment::LeftJustify;
    TTextLayout m_layout = TTextLayout::Top;
    bool m_wordWrap = false;
    bool m_autoSize = true;
    bool m_transparent = false;
    TColor m_fontColor = clWindowText;
    TCursor m_cursor = crDefault;

    QPainter* m_painter = nullptr;  // set while painting
};

class TantLabel : public TantCustomLabel {
    Q_OBJECT
  public:
    using TantCustomLabel::TantCustomLabel;
};

// Gives the login window's title caption the state colours, cursors and underlines a form
// cannot hold, then calls Loaded(). Its place, caption and font come from the form.
void setUpTitleLabel(TantLabel* label);

}  // namespace numora
