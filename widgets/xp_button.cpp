/*
 * Gives each button a fixed style sheet at construction: a rounded dark-blue border, a
 * white-to-grey vertical gradient and black text. The border turns orange on hover and blue on
 * focus, the gradient reverses while pressed, and the colours go grey when disabled.
 */
#include "widgets/xp_button.h"

namespace numora {

XpButton::XpButton(QWidget* parent) : QPushButton(parent) {
    // Because the sheet is set on the button itself, a later setStyleSheet call on the button
    // replaces all these rules.
    setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid rgb(0,60,116); border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.85 #ecebe6,"
        " stop:1 #d6d0c5); color: black; }"
        "QPushButton:hover { border: 1px solid rgb(230,160,40); }"
        "QPushButton:focus { border: 1px solid rgb(100,130,210); }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3e2da,"
        " stop:1 #f4f3ee); }"
        "QPushButton:disabled { border: 1px solid rgb(201,199,186); color: rgb(161,161,146);"
        " background: rgb(245,244,234); }"));
}

}  // namespace numora
