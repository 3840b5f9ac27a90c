#pragma once

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVariant>
#include <functional>

namespace numora {

// The answer box: reports each key going down and each character typed before the edit
// takes it, so the window's handlers can act on Enter and refuse letters.
class AnswerEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit AnswerEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        // An input method's text (fcitx, ibus) would pass by the key filter: keys come as keys.
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setInputMethodHints(Qt::ImhDigitsOnly);
    }
    // QLineEdit answers the input method's ImEnabled question itself, whatever the attribute.
    using QLineEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        return query == Qt::ImEnabled ? QVariant(false) : QLineEdit::inputMethodQuery(query);
    }
    std::function<void(int key)> onKeyDown;      // Windows key code (13 = Enter)
    std::function<void(QChar& key)> onKeyPress;  // set key to 0 to drop the character

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override { event->ignore(); }
};

}  // namespace numora
