/*
 * Passes each key press to the window's handlers before QLineEdit edits the text. A handler that
 * nulls the character drops it.
 */
#include "widgets/answer_edit.h"

#include <QKeyEvent>

namespace numora {

void AnswerEdit::keyPressEvent(QKeyEvent* event) {
    int code = event->key();
    // Return and Enter are both reported as 13.
    if (code == Qt::Key_Return || code == Qt::Key_Enter) code = 13;
    if (onKeyDown) onKeyDown(code);
    const QString text = event->text();
    if (!text.isEmpty() && onKeyPress) {
        QChar ch = text.front();
        onKeyPress(ch);
        // A character nulled by the handler is consumed here and never reaches QLineEdit.
        if (ch.isNull()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace numora
