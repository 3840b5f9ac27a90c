#pragma once

#include <QByteArray>
#include <QImage>

namespace numora {

// Pictures wider or taller than this are refused: a few bytes of header could otherwise ask
// for gigabytes of pixels.
constexpr unsigned kJpegMaxSide = 8192;

// Decodes a baseline JPEG with libjpeg; a null image when the data is not a JPEG it can read
// or the picture is larger than kJpegMaxSide on either side.
QImage decodeJpeg(const QByteArray& data);

}  // namespace numora
