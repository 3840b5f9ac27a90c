#pragma once

#include <QPushButton>

namespace numora {

// Push button of the XP look: rounded, light gradient face, dark blue border.
class XpButton : public QPushButton {
    Q_OBJECT
  public:
    explicit XpButton(QWidget* parent = nullptr);
};

}  // namespace numora
