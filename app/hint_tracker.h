#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace numora {

// The application's current hint: the hint of the control under the mouse, or of its
// nearest enclosing control that has one, or the empty text. Each time it changes, the
// change handler runs (the window copies it into the status bar).
class HintTracker : public QObject {
    Q_OBJECT
  public:
    explicit HintTracker(QWidget* window, std::function<void(const QString&)> onChange);
    ~HintTracker() override;

    const QString& currentHint() const { return m_hint; }
    // The hint that a widget shows: its own, else its nearest ancestor's within the window;
    // for "short|long" hints the long part.
    static QString hintOf(const QWidget* widget);
    // Re-reads the hint for the widget under the mouse (nullptr: none).
    void updateFor(const QWidget* widgetUnderMouse);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> m_window;
    std::function<void(const QString&)> m_onChange;
    QString m_hint;
};

}  // namespace numora
