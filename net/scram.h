#pragma once

// A password made into PostgreSQL's SCRAM-SHA-256 verifier on this side, so the server (and
// its statement log) never sees the password itself, as psql's \password does.

#include <QByteArray>
#include <QString>

namespace numora::net {

// "SCRAM-SHA-256$4096:<salt>$<StoredKey>:<ServerKey>" with a fresh random salt; the password
// prepared by SASLprep as the server prepares it at log-in.
QByteArray scramVerifier(const QString& password);

// The same with a given salt and iteration count (for checking against known values).
QByteArray scramVerifier(const QString& password, const QByteArray& salt, int iterations);

}  // namespace numora::net
