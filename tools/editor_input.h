#pragma once

#include <QString>

namespace numora {

class Dialogs;

// A question or answer with a line break, carriage return or NUL would pair every later
// question of the bank with the wrong answer once saved. When either holds one, shows
// "题目和答案不能包含换行。" in an error box and returns true: the caller then leaves the
// lists as they are.
bool refuseLineBreaks(Dialogs& dialogs, const QString& question, const QString& answer);

}  // namespace numora
