/*
 * Refuses a question and answer pair unless both fit in one row, and reports the refusal in an
 * error box.
 */
#include "tools/editor_input.h"

#include "files/editable_rows.h"
#include "platform/dialogs.h"

namespace numora {

bool refuseLineBreaks(Dialogs& dialogs, const QString& question, const QString& answer) {
    if (fitsInOneRow(question) && fitsInOneRow(answer)) return false;
    dialogs.errorBox(QStringLiteral("题目和答案不能包含换行。"));
    return true;
}

}  // namespace numora
