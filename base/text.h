#pragma once

#include <QString>

namespace numora {

// The program's own texts are UTF-8 literals in the source.
inline QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace numora
