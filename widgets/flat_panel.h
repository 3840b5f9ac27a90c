#pragma once

#include <QColor>
#include <QWidget>

#include "widgets/flat_style.h"

namespace numora {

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

}  // namespace numora
