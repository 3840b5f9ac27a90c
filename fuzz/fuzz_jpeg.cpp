// The welcome picture's reader on any bytes: no crash, no runaway memory (the reader refuses
// pictures over 8192 pixels a side), and a picture it returns has the size it allows.
#include <cstdint>
#include <cstdlib>

#include "platform/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage image = numora::decodeJpeg(bytes);
    if (image.isNull()) return 0;
    if (image.width() <= 0 || image.height() <= 0 || image.width() > int(numora::kJpegMaxSide) ||
        image.height() > int(numora::kJpegMaxSide))
        std::abort();
    return 0;
}
