/*
 * Runs a handler and shows any AppError or other std::exception it throws in the default error
 * box, so nothing escapes.
 */
#include "platform/guard.h"

#include "base/app_error.h"
#include "platform/dialogs.h"

namespace numora {

void runGuarded(Dialogs& dialogs, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const AppError& e) {
        dialogs.errorBox(errorBoxText(e.message()));
    } catch (const std::exception& e) {
        dialogs.errorBox(errorBoxText(QString::fromUtf8(e.what())));
    }
}

}  // namespace numora
