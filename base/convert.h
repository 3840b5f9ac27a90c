#pragma once

#include <QString>

namespace numora {

// Text to a signed 32-bit integer: optional leading blanks, an optional "+" or "-", then
// decimal digits and nothing after them. Anything else throws
// "'<text>' is not a valid integer value".
int strToInt(const QString& text);

// Text to an extended-precision number: optional blanks, an optional sign, digits with an
// optional "." and fraction (at least one digit in all), an optional exponent ("E" or "e",
// optional sign, digits), optional blanks. Anything else, or a value too large to hold,
// throws "'<text>' is not a valid floating point value".
long double strToFloat(const QString& text);

// The number rule for counts and answers on screen and in records: at most 15 significant
// digits rounded to the nearest, no thousands separator, no trailing zeros, "." as decimal
// point, plain digits for magnitudes from 0.0001 up to below 1E15 and scientific form
// ("1.23456789012346E15", "5E-5") outside that range; zero is "0".
QString formatNumber(long double value);
inline QString formatNumber(int value) {
    return QString::number(value);
}

}  // namespace numora
