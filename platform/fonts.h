#pragma once

#include <QString>

namespace numora {

// The layout names Windows fonts. On Debian they are drawn with the CJK faces of the same
// character height: 楷体_GB2312 with AR PL UKai CN, 宋体 with AR PL UMing CN, and
// MS Sans Serif and Arial with WenQuanYi Zen Hei.

// The Debian face for a font name of the layout; any other name comes back unchanged.
// Fonts are built with the face itself: a name that the font database does not know
// costs a fallback search over every installed font at its first use.
QString debianFace(const QString& layoutFamily);

// Makes the layout's names resolve to those faces wherever a font still names them.
// Call once, after the QApplication exists.
void installFontSubstitutions();

}  // namespace numora
