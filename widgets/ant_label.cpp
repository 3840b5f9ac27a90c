/*
 * Draws a caption whose colours, underline and cursor follow one of four states, switching between
 * them as the mouse enters, leaves, presses and releases, and as the widget is enabled or
 * disabled. Painting and measuring share one path: DoDrawText picks colours and, for the 3D look,
 * offsets a back copy and a front copy. drawTextPrimitive then strips the "&" markers and lays out
 * lines by paragraph breaks, word wrap and tab stops. It either draws them or, with DT_CALCRECT,
 * only returns their bounding rect. AdjustBounds uses that measuring pass to resize the label when
 * auto-size is on, and paintEvent uses it to place the text vertically.
 */
#include "widgets/ant_label.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace numora {

namespace {

// Caption text with the "&" markers taken out, and where the marked characters ended up.
struct PlainText {
    QString text;
    // Indices into text of the characters that followed a single "&"; paint draws a line under
    // each one.
    std::vector<int> underlined;
};

// "&&" yields a plain "&" and "&x" yields an underlined x; "Sa&ve && Quit" becomes "Save & Quit"
// with index 2 underlined.
PlainText stripMnemonics(const QString& text) {
    PlainText out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out.text += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;  // a lone trailing "&" shows nothing
        ++i;
        if (text[i] != QLatin1Char('&')) out.underlined.push_back(out.text.size());
        out.text += text[i];
    }
    return out;
}

// Width of a piece of one line; tabs jump to the next multiple of eight average characters.
int advance(const QFontMetrics& fm, const QString& s, bool expandTabs) {
    if (!expandTabs || !s.contains(QLatin1Char('\t'))) return fm.horizontalAdvance(s);
    // At least 1, so an average width of zero cannot cause a division by zero. With an average
    // width of 6 the tab stop is 48, and text already ending at 48 jumps on to 96.
    const int tab = std::max(1, 8 * fm.averageCharWidth());
    int x = 0;
    const QStringList parts = s.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
        x += fm.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size()) x = (x / tab + 1) * tab;
    }
    return x;
}

struct Line {
    // Lets paint map the underlined indices of the whole plain text onto this line.
    int start;  // index of the first character in the plain text
    QString text;
};

// Splits a paragraph at line-break opportunities so that each line fits maxWidth; a piece with
// no opportunity that is still too wide is cut between characters. Spaces at a break are dropped.
void wrapParagraph(const QFontMetrics& fm, const QString& para, int paraStart, int maxWidth,
                   bool expandTabs, std::vector<Line>& lines) {
    // Trailing whitespace is not counted when a piece is checked for fit, so a space before a
    // break never forces a wrap.
    auto trimmedEnd = [&](int from, int to) {
        while (to > from && para[to - 1].isSpace()) --to;
        return to;
    };
    auto fits = [&](int from, int to) {
        return advance(fm, para.mid(from, trimmedEnd(from, to) - from), expandTabs) <= maxWidth;
    };

    std::vector<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, para);
    // toNextBoundary returns -1 at the end, which ends the loop; the start boundary at 0 is never
    // collected.
    for (int pos = finder.toNextBoundary(); pos > 0; pos = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) breaks.push_back(pos);
    }
    // The paragraph's end is always the last break, so the loop below consumes all of the text.
    if (breaks.empty() || breaks.back() != para.size()) breaks.push_back(para.size());

    int lineStart = 0;
    int lastFit = -1;
    size_t b = 0;
    while (b < breaks.size()) {
        const int pos = breaks[b];
        // Greedy: keeps stepping to later breaks while the line from lineStart still fits.
        if (fits(lineStart, pos)) {
            lastFit = pos;
            ++b;
            continue;
        }
        int end = lastFit;
        // No earlier break fit on this line, so the line is cut between characters; taking at
        // least one character keeps the loop moving.
        if (end <= lineStart) {
            // Nothing fits whole: take as many characters as fit, at least one.
            end = lineStart + 1;
            while (end < pos && fits(lineStart, end + 1)) ++end;
        }
        lines.push_back(
            {paraStart + lineStart, para.mid(lineStart, trimmedEnd(lineStart, end) - lineStart)});
        // b is not advanced, so the break that did not fit is tried again from the new line start.
        lineStart = end;
        lastFit = -1;
    }
    // Every break has fitted by now, and the rest of the text becomes the last line, untrimmed.
    lines.push_back({paraStart + lineStart, para.mid(lineStart)});
}

// CR, LF and CR LF each end a paragraph. Only non-empty paragraphs wrap, so an empty one still
// takes one line of height.
std::vector<Line> layoutLines(const QFontMetrics& fm, const QString& text, int flags,
                              int maxWidth) {
    const bool wrap = flags & TantCustomLabel::DT_WORDBREAK;
    const bool tabs = flags & TantCustomLabel::DT_EXPANDTABS;
    std::vector<Line> lines;
    int start = 0;
    int i = 0;
    auto endParagraph = [&](int end) {
        const QString para = text.mid(start, end - start);
        if (wrap && !para.isEmpty())
            wrapParagraph(fm, para, start, maxWidth, tabs, lines);
        else
            lines.push_back({start, para});
    };
    while (i < text.size()) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            endParagraph(i);
            // A CR LF pair counts as one break, not as two paragraphs.
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() &&
                text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = ++i;
            continue;
        }
        ++i;
    }
    // A line break at the very end does not start another line.
    if (start < text.size() || lines.empty()) endParagraph(text.size());
    return lines;
}

// Uses the same tab stops as advance, so the drawn text matches the measured width.
void drawLine(QPainter* painter, const QFontMetrics& fm, int x, int baseline, const QString& s,
              bool expandTabs) {
    if (!expandTabs || !s.contains(QLatin1Char('\t'))) {
        painter->drawText(x, baseline, s);
        return;
    }
    const int tab = std::max(1, 8 * fm.averageCharWidth());
    int dx = 0;
    const QStringList parts = s.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
        painter->drawText(x + dx, baseline, parts[i]);
        dx += fm.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size()) dx = (dx / tab + 1) * tab;
    }
}

}  // namespace

// Cursors get no OnChange, because a cursor takes effect only when SetState applies it.
TantCustomLabel::TantCustomLabel(QWidget* parent) : QFrame(parent) {
    m_colorFront =
        std::make_unique<TantRunTimeColorDesc>(this, clBlack, clBlue, clRed, clBtnShadow);
    m_colorFront->OnChange = [this] { Invalidate(); };
    m_colorBack =
        std::make_unique<TantRunTimeColorDesc>(this, clBtnShadow, clNavy, clMaroon, clBtnHighlight);
    m_colorBack->OnChange = [this] { Invalidate(); };
    m_cursors = std::make_unique<TantRunTimeCursorDesc>(this, crDefault, crHandPoint, crHandPoint,
                                                        crDefault);
    m_underLine = std::make_unique<TantRunTimeBooleanDesc>(this, false, true, true, false);
    m_underLine->OnChange = [this] { Invalidate(); };
    // The label's starting size, kept until auto-size measures the caption.
    resize(65, 17);
}

TantCustomLabel::~TantCustomLabel() = default;

// All value sets switch first without notifying, then the cursor, palette, font and repaint are
// applied once. A state equal to the current one returns early, so a value changed for the current
// state waits for the next switch.
void TantCustomLabel::SetState(TantRunTimeState state) {
    if (m_state == state) return;
    m_state = state;
    m_colorFront->SetState(state);
    m_colorBack->SetState(state);
    m_cursors->SetState(state);
    m_underLine->SetState(state);
    SetCursor(m_cursors->GetValue());
    m_fontColor = m_colorFront->GetValue();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colorToQColor(m_fontColor));
    setPalette(pal);
    const bool underline = m_underLine->GetValue();
    // A changed font reaches changeEvent as FontChange and runs AdjustBounds, so the font is
    // replaced only when the underline actually differs.
    if (font().underline() != underline) {
        QFont f = font();
        f.setUnderline(underline);
        setFont(f);
    }
    Invalidate();
}

void TantCustomLabel::SetActive(bool value) {
    if (m_active == value) return;
    m_active = value;
    Invalidate();
}

void TantCustomLabel::SetColor3d(bool value) {
    if (m_color3d == value) return;
    m_color3d = value;
    // The 3D look and its depths change the measured size, so bounds are adjusted before the
    // repaint.
    AdjustBounds();
    Invalidate();
}

void TantCustomLabel::SetColor3dXDepth(int32_t value) {
    if (m_color3dXDepth == value) return;
    m_color3dXDepth = value;
    AdjustBounds();
    Invalidate();
}

void TantCustomLabel::SetColor3dYDepth(int32_t value) {
    if (m_color3dYDepth == value) return;
    m_color3dYDepth = value;
    AdjustBounds();
    Invalidate();
}

void TantCustomLabel::SetCaption(const QString& caption) {
    if (m_caption == caption) return;
    m_caption = caption;
    // update() only schedules a repaint, so the resize done next is included in it.
    Invalidate();
    AdjustBounds();
}

void TantCustomLabel::SetAlignment(TAlignment value) {
    if (m_alignment == value) return;
    m_alignment = value;
    Invalidate();
}

void TantCustomLabel::SetLayout(TTextLayout value) {
    if (m_layout == value) return;
    m_layout = value;
    Invalidate();
}

void TantCustomLabel::SetWordWrap(bool value) {
    if (m_wordWrap == value) return;
    m_wordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TantCustomLabel::SetAutoSize(bool value) {
    if (m_autoSize == value) return;
    m_autoSize = value;
    // Turning auto-size off leaves the current size as it is.
    AdjustBounds();
}

void TantCustomLabel::SetTransparent(bool value) {
    if (m_transparent == value) return;
    m_transparent = value;
    Invalidate();
}

void TantCustomLabel::SetCursor(TCursor cursor) {
    m_cursor = cursor;
    // crDefault and ids without a shape unset the cursor, so the widget shows its parent's cursor.
    if (const auto shape = cursorShape(cursor))
        setCursor(*shape);
    else
        unsetCursor();
}

void TantCustomLabel::SetEnabled(bool value) {
    setEnabled(value);
    // isEnabled() is read back because a disabled parent keeps the label disabled whatever value
    // was asked for.
    SetState(isEnabled() ? TantRunTimeState::Normal : TantRunTimeState::Disabled);
}

void TantCustomLabel::Loaded() {
    AdjustBounds();
    // WA_ForceDisabled is set only when the label itself was disabled, so this applies the label's
    // own setting. Measuring again afterwards picks up any state and font switch.
    SetEnabled(!testAttribute(Qt::WA_ForceDisabled));
    AdjustBounds();
}

QRect TantCustomLabel::measureCaption() {
    QRect r = rect();
    // Measures from the label's own origin and width, so the wrap width is the current width.
    DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | (m_wordWrap ? DT_WORDBREAK : 0));
    return r;
}

void TantCustomLabel::AdjustBounds() {
    if (!m_autoSize) return;
    const QRect r = measureCaption();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    int x = this->x();
    // A right-justified label keeps its right edge: at x 10 and width 65, a measured width of 40
    // moves x to 35.
    if (m_alignment == TAlignment::RightJustify) x += width() - right;
    setGeometry(x, y(), right, bottom);
}

void TantCustomLabel::Invalidate() {
    update();
}

void TantCustomLabel::drawIn(TColor color, const QFont& font, QRect& rect, int flags,
                             const QString& text) {
    // While measuring, or outside paintEvent, there is no painter, so only the rect is computed.
    QPainter* painter = (flags & DT_CALCRECT) ? nullptr : m_painter;
    if (painter) painter->setPen(colorToQColor(color));
    drawTextPrimitive(painter, font, rect, flags, text);
}

void TantCustomLabel::DoDrawText(QRect& rect, int flags) {
    QString text = m_caption;
    // An empty caption measures as a space so it keeps one line of height. A lone "&" would strip
    // to nothing, so it becomes "& ", which shows a space marked as the mnemonic.
    if (((flags & DT_CALCRECT) && text.isEmpty()) || text == QLatin1String("&"))
        text += QLatin1Char(' ');

    QFont f = font();
    // The state's underline goes on a copy of the font, so the widget's own font is left as it is.
    f.setUnderline(m_underLine->GetValue());
    const TColor front = m_colorFront->GetValue();
    const TColor back = m_colorBack->GetValue();

    // Without the 3D look a disabled label ignores its colour sets and always draws in button
    // highlight and shadow.
    if (!m_color3d) {
        if (isEnabled()) {
            drawIn(front, f, rect, flags, text);
        } else {
            // Engraved: a highlight copy one pixel down-right under the shadow copy.
            rect.translate(1, 1);
            drawIn(clBtnHighlight, f, rect, flags, text);
            rect.translate(-1, -1);
            drawIn(clBtnShadow, f, rect, flags, text);
        }
        return;
    }

    const int xd = m_color3dXDepth;
    const int yd = m_color3dYDepth;
    QRect frontRect = rect;
    QRect backRect = rect;
    switch (m_alignment) {
        // A positive depth moves the back copy right, and a negative one moves the front right
        // instead; with depths 1,1 the back sits one pixel below and to the right of the front.
        case TAlignment::LeftJustify:
            if (xd > 0)
                backRect.translate(xd, 0);
            else
                frontRect.translate(-xd, 0);
            break;
        case TAlignment::RightJustify:
            // Right-justified text keeps the copies inside the right edge by moving the front left
            // rather than the back right.
            if (xd > 0)
                frontRect.translate(-xd, 0);
            else
                backRect.translate(xd, 0);
            break;
        case TAlignment::Center:
            // Both rects are narrowed by the depth so the shifted pair stays within the original
            // width.
            frontRect.setRight(frontRect.right() - std::abs(xd));
            backRect.setRight(backRect.right() - std::abs(xd));
            if (xd > 0)
                backRect.translate(xd, 0);
            else
                frontRect.translate(-xd, 0);
            break;
    }
    // The vertical offset follows the same rule: the copy below is the back one for positive depth
    // and the front one for negative.
    if (yd > 0)
        backRect.translate(0, yd);
    else
        frontRect.translate(0, -yd);

    // Without depth the back copy would land under the front one and is not drawn; measuring
    // still takes its rect, which then equals the front's.
    if (xd != 0 || yd != 0 || (flags & DT_CALCRECT)) drawIn(back, f, backRect, flags, text);
    drawIn(front, f, frontRect, flags, text);

    // When measuring, the union is the text size plus the depth; a right-justified front at x -2
    // is shifted back so the result starts at 0.
    rect = frontRect.united(backRect);
    if (rect.left() != 0) rect.translate(-rect.left(), 0);
}

void TantCustomLabel::drawTextPrimitive(QPainter* painter, const QFont& font, QRect& rect,
                                        int flags, const QString& text) {
    const QFontMetrics fm(font);
    const PlainText plain = stripMnemonics(text);
    // The rect's width is the wrap width, and the underlined indices stay those of the whole plain
    // text.
    const std::vector<Line> lines = layoutLines(fm, plain.text, flags, rect.width());
    const bool tabs = flags & DT_EXPANDTABS;

    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, advance(fm, line.text, tabs));
        // Keeps the rect's top-left corner and reports the widest line and the line count times
        // the line height.
        rect = QRect(rect.left(), rect.top(), widest, int(lines.size()) * fm.height());
        return;
    }
    if (!painter || plain.text.isEmpty()) return;

    painter->save();
    // Clipping to rect keeps text that does not fit from spilling outside it, even inside any clip
    // already set.
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setFont(font);
    // Mnemonic lines use the pen colour drawIn set, so they match the copy being drawn.
    const QColor color = painter->pen().color();
    int top = rect.top();
    for (const Line& line : lines) {
        const int w = advance(fm, line.text, tabs);
        int x = rect.left();
        // Each line is aligned on its own within the rect.
        if (flags & DT_RIGHT)
            x = rect.left() + rect.width() - w;
        else if (flags & DT_CENTER)
            x = rect.left() + (rect.width() - w) / 2;
        const int baseline = top + fm.ascent();
        drawLine(painter, fm, x, baseline, line.text, tabs);
        for (int u : plain.underlined) {
            const int at = u - line.start;
            // Characters on other lines, or in trailing spaces cut off by wrapping, fall outside
            // this line and are skipped.
            if (at < 0 || at >= line.text.size()) continue;
            const int x0 = x + advance(fm, line.text.left(at), tabs);
            // A surrogate pair is measured as one character, so the mnemonic line spans its full
            // width.
            const int len = line.text[at].isHighSurrogate() ? 2 : 1;
            const int uw = advance(fm, line.text.left(at + len), tabs) - (x0 - x);
            painter->fillRect(x0, baseline + fm.underlinePos(), std::max(1, uw),
                              std::max(1, fm.lineWidth()), color);
        }
        top += fm.height();
    }
    painter->restore();
}

void TantCustomLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A transparent label leaves the area behind the text unpainted.
    if (!m_transparent) painter.fillRect(rect(), palette().color(QPalette::Window));

    int flags = DT_EXPANDTABS | (m_wordWrap ? DT_WORDBREAK : 0);
    switch (m_alignment) {
        case TAlignment::LeftJustify:
            flags |= DT_LEFT;
            break;
        case TAlignment::RightJustify:
            flags |= DT_RIGHT;
            break;
        case TAlignment::Center:
            flags |= DT_CENTER;
            break;
    }

    // While this is set drawIn draws; it points to the local painter, so it is cleared before
    // returning.
    m_painter = &painter;
    QRect r = rect();
    if (m_layout != TTextLayout::Top) {
        QRect calc = r;
        DoDrawText(calc, flags | DT_CALCRECT);
        const int bottom = calc.y() + calc.height();
        // The text is measured first and then shifted: at a height of 40 with a measured bottom of
        // 14, Bottom moves it 26 and Center 13.
        if (m_layout == TTextLayout::Bottom)
            r.translate(0, height() - bottom);
        else
            r.translate(0, (height() - bottom) / 2);
    }
    DoDrawText(r, flags);
    m_painter = nullptr;
}

void TantCustomLabel::mouseEntered() {
    m_mouseInside = true;
    // Coming back in with the button still held restores Active rather than Selected.
    if (tracking()) SetState(m_mouseDown ? TantRunTimeState::Active : TantRunTimeState::Selected);
    if (OnMouseEnter) OnMouseEnter();
}

void TantCustomLabel::mouseLeft() {
    m_mouseInside = false;
    // Checks only isEnabled, not tracking(): an active label left while pressed stays Selected.
    if (isEnabled())
        SetState(m_active && m_mouseDown ? TantRunTimeState::Selected : TantRunTimeState::Normal);
    if (OnMouseLeave) OnMouseLeave();
}

void TantCustomLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The flag is set even while disabled, through event(), so a release can tell the press
    // happened here.
    m_mouseDown = true;
    if (tracking()) SetState(TantRunTimeState::Active);
    event->accept();
}

void TantCustomLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    const bool wasDown = m_mouseDown;
    m_mouseDown = false;
    if (tracking()) SetState(m_mouseInside ? TantRunTimeState::Selected : TantRunTimeState::Normal);
    event->accept();
    // A click needs a press on this label, an enabled label, and a release inside it.
    if (wasDown && isEnabled() && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void TantCustomLabel::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held the label keeps the mouse, and Qt sends no enter/leave until the
    // release; follow the pointer across the edge here instead.
    if (m_mouseDown) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside && !m_mouseInside)
            mouseEntered();
        else if (!inside && m_mouseInside)
            mouseLeft();
    }
    QFrame::mouseMoveEvent(event);
}

void TantCustomLabel::enterEvent(QEnterEvent* event) {
    // The guard stops a double call when mouseMoveEvent has already marked the pointer as inside.
    if (!m_mouseInside) mouseEntered();
    QFrame::enterEvent(event);
}

void TantCustomLabel::leaveEvent(QEvent* event) {
    if (m_mouseInside) mouseLeft();
    QFrame::leaveEvent(event);
}

bool TantCustomLabel::event(QEvent* event) {
    // A disabled widget gets no mouse handlers from QWidget; keep the flags following the mouse
    // anyway (the state stays put since nothing tracks while disabled), then let the event go on
    // to the parent as usual.
    if (!isEnabled()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                mousePressEvent(static_cast<QMouseEvent*>(event));
                break;
            case QEvent::MouseButtonRelease:
                mouseReleaseEvent(static_cast<QMouseEvent*>(event));
                break;
            case QEvent::MouseMove:
                mouseMoveEvent(static_cast<QMouseEvent*>(event));
                break;
            default:
                break;
        }
    }
    return QFrame::event(event);
}

void TantCustomLabel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    switch (event->type()) {
        // A new font changes the measured caption, so the bounds are adjusted again.
        case QEvent::FontChange:
            AdjustBounds();
            break;
        case QEvent::EnabledChange:
            // Also covers setEnabled() calls and a parent being disabled or enabled.
            SetState(isEnabled() ? TantRunTimeState::Normal : TantRunTimeState::Disabled);
            break;
        default:
            break;
    }
}

void setUpTitleLabel(TantLabel* label) {
    // Setters on the colour and underline sets call OnChange and repaint; the cursor values take
    // effect at the next state switch.
    TantRunTimeColorDesc* front = label->ColorFront();
    front->SetNormal(clBlack);
    front->SetSelected(clBlue);
    front->SetActive(clRed);
    front->SetDisabled(clBtnShadow);
    TantRunTimeColorDesc* back = label->ColorBack();
    back->SetNormal(clBtnShadow);
    back->SetSelected(clNavy);
    back->SetActive(clMaroon);
    back->SetDisabled(clBtnHighlight);
    TantRunTimeCursorDesc* cursors = label->Cursors();
    cursors->SetNormal(crDefault);
    // Unlike the constructor's defaults, these give an arrow while selected and no hand cursor,
    // and none of the states underlines.
    cursors->SetSelected(crArrow);
    cursors->SetActive(crDefault);
    cursors->SetDisabled(crDefault);
    TantRunTimeBooleanDesc* underline = label->UnderLine();
    underline->SetNormal(false);
    underline->SetSelected(false);
    underline->SetActive(false);
    underline->SetDisabled(false);
    label->SetColor3dXDepth(1);
    label->SetColor3dYDepth(1);
    // Auto-size is set last among the settings, so its AdjustBounds already measures with the 3D
    // depths in place.
    label->SetAutoSize(true);

    // Loaded comes last, so the enabled state and the size are taken from the finished settings.
    label->Loaded();
}

}  // namespace numora
