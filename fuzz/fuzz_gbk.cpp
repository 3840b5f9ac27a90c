// The GBK codec on any text: encoding never fails, ASCII stays as it is, and decoding what
// was encoded and encoding it again gives the same bytes (a character GBK lacks becomes a
// stand-in on the first pass and stays that stand-in).
#include <cstdint>
#include <cstdlib>

#include "base/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input read both as UTF-16 text typed by a user and as GBK bytes from a file.
    const QString typed = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                             static_cast<qsizetype>(size / 2));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& text : {typed, numora::fromGbk(bytes)}) {
        const QByteArray encoded = numora::toGbk(text);
        if (numora::toGbk(numora::fromGbk(encoded)) != encoded) std::abort();
        bool ascii = true;
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii && encoded != text.toLatin1()) std::abort();
        // A line end in the text is one in the bytes, and no other byte becomes one.
        if (encoded.count('\n') != text.count(QLatin1Char('\n'))) std::abort();
        if (encoded.count('\r') != text.count(QLatin1Char('\r'))) std::abort();
    }
    return 0;
}
