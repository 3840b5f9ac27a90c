// Compiled with the core library's settings by the layering test, which expects it to fail:
// the core must not see the widget headers.
#include <QWidget>

int layeringProbe() {
    return sizeof(QWidget);
}
