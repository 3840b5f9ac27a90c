#pragma once

#include <QByteArray>
#include <QImage>

namespace numora {

// Decodes a baseline JPEG with libjpeg; a null image when the data is not a JPEG it can read.
QImage decodeJpeg(const QByteArray& data);

}  // namespace numora
