#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace numora {

// Colours the window's layout names.
inline QColor flatFrameColor() {
    return QColor(160, 150, 131);
}  // 8623776
inline QColor frameCream() {
    return QColor(248, 246, 230);
}  // 15136504
inline QColor colorGreen() {
    return QColor(0, 128, 0);
}
inline QColor colorBlue() {
    return QColor(0, 0, 255);
}
inline QColor colorRed() {
    return QColor(255, 0, 0);
}
inline QColor colorPurple() {
    return QColor(128, 0, 128);
}

// The style sheet that gives edit fields, text boxes, lists and drop-down boxes their flat
// one-pixel frame.
QString flatControlStyleSheet();

// A font by the layout's name and character height in pixels, drawn with its Debian face.
QFont layoutFont(const char* family, int pixelHeight, bool bold = false);

// Forms name fonts in pixels, which Designer's font property cannot: a widget's
// "layoutFont" property holds "family,pixels" or "family,pixels,bold". Gives root and every
// widget below it that has one that font.
void applyLayoutFonts(QWidget* root);

}  // namespace numora
