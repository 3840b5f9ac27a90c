/*
 * Tracks the hint under the mouse for one window by filtering every application event. Mouse
 * entry, exit and movement re-read the hint of the widget at the cursor, and the change callback
 * fires only when the text differs.
 */
#include "app/hint_tracker.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

namespace numora {

HintTracker::HintTracker(QWidget* window, std::function<void(const QString&)> onChange)
    : QObject(window), m_window(window), m_onChange(std::move(onChange)) {
    qApp->installEventFilter(this);
}

HintTracker::~HintTracker() {
    // The application object may already be gone when the window is destroyed late.
    if (qApp) qApp->removeEventFilter(this);
}

QString HintTracker::hintOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString hint = w->toolTip();
        if (!hint.isEmpty()) {
            const qsizetype bar = hint.indexOf(QLatin1Char('|'));
            // "short|long" yields "long"; a hint with no bar is used whole.
            return bar < 0 ? hint : hint.mid(bar + 1);
        }
        // The search stops at the top-level widget, so parents outside the window are never read.
        if (w->isWindow()) break;
    }
    return {};
}

void HintTracker::updateFor(const QWidget* widgetUnderMouse) {
    QString hint;
    // A widget of another window, or no widget, gives the empty hint.
    if (widgetUnderMouse && m_window && widgetUnderMouse->window() == m_window)
        hint = hintOf(widgetUnderMouse);
    if (hint == m_hint) return;
    m_hint = hint;
    if (m_onChange) m_onChange(m_hint);
}

bool HintTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            if (watched->isWidgetType()) updateFor(QApplication::widgetAt(QCursor::pos()));
            break;
        default:
            break;
    }
    // Returning false lets every event continue to its target.
    return false;
}

}  // namespace numora
