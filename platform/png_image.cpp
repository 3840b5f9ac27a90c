/*
 * Reads a PNG through Qt's own PNG reader, with format detection turned off.
 */
#include "platform/png_image.h"

#include <QImageReader>

namespace numora {

QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace numora
