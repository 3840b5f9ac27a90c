#pragma once

#include <QLineEdit>
#include <functional>

namespace numora {

// The answer box: reports each key going down and each character typed before the edit
// takes it, so the window's handlers can act on Enter and refuse letters.
class AnswerEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit AnswerEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    std::function<void(int key)> onKeyDown;      // Windows key code (13 = Enter)
    std::function<void(QChar& key)> onKeyPress;  // set key to 0 to drop the character

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace numora
