#pragma once

#include <QImage>
#include <QString>

namespace numora {

// Reads a PNG file (or resource) with Qt's built-in PNG reader alone; a null image when it
// cannot. Left to guess the format, Qt's image reader first loads every image-format plugin
// installed and asks each of them, which only slows the start.
QImage readPng(const QString& path);

}  // namespace numora
