#pragma once

#include <QColor>
#include <QLabel>

namespace numora {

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

}  // namespace numora
