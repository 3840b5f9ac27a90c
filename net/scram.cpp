/*
 * Builds the verifier text that stands in for a password on the server. The password is prepared
 * into bytes and stretched with PBKDF2-HMAC-SHA-256 under a salt. The resulting key yields a
 * stored key and a server key, written with the iteration count and salt as one line of text.
 */
#include "net/scram.h"

#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

namespace numora::net {

namespace {

bool mapsToNothing(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
           (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF;
}

bool isNonAsciiSpace(char32_t c) {
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isProhibited(char32_t c) {
    const QChar::Category cat = QChar::category(c);
    // The last test matches the two highest code points of every plane, those whose low 16 bits
    // are FFFE or FFFF.
    return cat == QChar::Other_Control || cat == QChar::Other_PrivateUse ||
           cat == QChar::Other_Surrogate || cat == QChar::Other_NotAssigned ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// The bytes the server hashes: an ASCII password as it is; else RFC 4013's mapping and NFKC,
// and, like the server, the plain UTF-8 when the prepared form holds a prohibited character.
QByteArray saslPrepared(const QString& password) {
    const QByteArray utf8 = password.toUtf8();
    // The high bit is enough to test: in UTF-8 every byte of a non-ASCII character has it set.
    if (std::all_of(utf8.begin(), utf8.end(), [](char b) { return (b & 0x80) == 0; })) return utf8;
    QList<char32_t> mapped;
    for (char32_t c : password.toUcs4()) {
        if (mapsToNothing(c)) continue;
        // Characters that map to nothing are dropped; each non-ASCII space becomes the ordinary
        // space.
        mapped.append(isNonAsciiSpace(c) ? U' ' : c);
    }
    const QString normalized = QString::fromUcs4(mapped.constData(), mapped.size())
                                   .normalized(QString::NormalizationForm_KC);
    for (char32_t c : normalized.toUcs4())
        if (isProhibited(c)) return utf8;
    return normalized.toUtf8();
}

// Takes the key first and the message second, the reverse of the Qt call's order.
QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

}  // namespace

QByteArray scramVerifier(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray key = saslPrepared(password);
    // PBKDF2-HMAC-SHA-256, one block
    QByteArray u = hmac(key, salt + QByteArray("\0\0\0\1", 4));
    QByteArray salted = u;
    // salted ends as U1 xor U2 xor … Un; with iterations 1 the loop does not run and salted is U1.
    for (int i = 1; i < iterations; ++i) {
        u = hmac(key, u);
        for (qsizetype j = 0; j < salted.size(); ++j)
            salted[j] = static_cast<char>(salted[j] ^ u[j]);
    }
    const QByteArray clientKey = hmac(salted, "Client Key");
    // The stored key is the SHA-256 of the client key; the server key is kept as computed.
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return "SCRAM-SHA-256$" + QByteArray::number(iterations) + ':' + salt.toBase64() + '$' +
           storedKey.toBase64() + ':' + serverKey.toBase64();
}

QByteArray scramVerifier(const QString& password) {
    // Each call draws 16 fresh salt bytes from the system generator, so the same password gives a
    // different verifier each time.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return scramVerifier(password, salt, 4096);
}

}  // namespace numora::net
