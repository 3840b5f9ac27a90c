/*
 * Converts between the GBK bytes stored in files and QString. Text that is pure ASCII skips the
 * converter in either direction. Other text goes through one shared, stateless GBK converter per
 * direction, created on first use.
 */
#include "base/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace numora {

namespace {

QStringDecoder& decoder() {
    // The converter is stateless, so each call stands alone; a multibyte character split across
    // two calls would not be joined.
    static QStringDecoder d("GBK", QStringConverter::Flag::Stateless);
    // Validity is checked on every call, so each use throws while Qt has no GBK codec, not just
    // the first.
    if (!d.isValid()) throw std::runtime_error("the GBK codec is not available in this Qt build");
    return d;
}

QStringEncoder& encoder() {
    static QStringEncoder e("GBK", QStringConverter::Flag::Stateless);
    if (!e.isValid()) throw std::runtime_error("the GBK codec is not available in this Qt build");
    return e;
}

}  // namespace

QString fromGbk(const QByteArray& bytes) {
    // Plain ASCII is the same in GBK; skip the converter for the common case of numbers.
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Bytes below 0x80 are the same in ASCII, Latin-1 and GBK, so fromLatin1 gives the same text
    // as the decoder.
    if (ascii) return QString::fromLatin1(bytes);
    return decoder().decode(bytes);
}

QByteArray toGbk(const QString& text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // The same holds on the way out: text below U+0080 gives identical bytes through toLatin1.
    if (ascii) return text.toLatin1();
    return encoder().encode(text);
}

}  // namespace numora
