#include "files/viewer_text.h"

#include <QStringDecoder>

#include "base/gbk.h"
#include "files/rows.h"

namespace numora {

namespace {

bool hasNonAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

}  // namespace

QString viewerText(const QByteArray& bytes) {
    QByteArray text = normalizeLineEnds(bytes);
    QString decoded;
    bool done = false;
    if (hasNonAscii(text)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        decoded = utf8.decode(text);
        done = !utf8.hasError();
    }
    if (!done) decoded = fromGbk(text);
    // The text box keeps CR LF line ends as single line breaks.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return decoded;
}

}  // namespace numora
