// Listed with the core's files by the layering test's self-check, which expects the include
// check to refuse it: a core file must not reach the window side.
#include "platform/dialogs.h"
