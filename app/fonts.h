#pragma once

namespace numora {

// Maps the Windows font names of the layout to Debian's CJK faces of the same height.
// Call once, after the QApplication exists.
void installFontSubstitutions();

}  // namespace numora
