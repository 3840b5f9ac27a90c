#pragma once

#include <functional>

namespace numora {

class Dialogs;

// Runs one handler. An AppError (or any std::exception) ends the handler where it arose;
// the effects of its earlier steps stay, the default error box reports it and the program
// carries on.
void runGuarded(Dialogs& dialogs, const std::function<void()>& handler);

}  // namespace numora
