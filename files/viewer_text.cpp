/*
 * Turns a file's bytes into the text the viewer shows, choosing UTF-8 or GBK for the decoding.
 */
#include "files/viewer_text.h"

#include <QStringDecoder>

#include "base/gbk.h"
#include "files/rows.h"

namespace numora {

namespace {

bool hasNonAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

}  // namespace

bool readsAsUtf8(QByteArrayView text) {
    return hasNonAscii(text) && text.isValidUtf8();
}

QString viewerText(const QByteArray& bytes) {
    QByteArray text = normalizeLineEnds(bytes);
    QString decoded;
    // normalizeLineEnds has already cut the text at its first NUL, so the check sees only what is
    // shown.
    if (readsAsUtf8(text))
        decoded = QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless)(text);
    else
        decoded = fromGbk(text);
    // The text box keeps CR LF line ends as single line breaks.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return decoded;
}

}  // namespace numora
