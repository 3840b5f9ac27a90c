// The number rule on any finite extended value: at most 15 significant digits, plain
// digits exactly for magnitudes from 0.0001 below 1E15, and the text reads back as the value
// rounded to 15 digits.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    // Only normal x87 encodings: a zero exponent field (subnormal, pseudo-denormal) or a
    // clear integer bit (unnormal) is no value the program can meet.
    const unsigned exponentField = (data[8] | (data[9] << 8)) & 0x7fffu;
    const bool integerBit = (data[7] & 0x80) != 0;
    if (exponentField == 0 || !integerBit) return 0;
    long double value = 0;
    std::memcpy(&value, data, 10);
    if (!std::isfinite(value)) return 0;
    const QString text = numora::formatNumber(value);
    int digits = 0;
    bool leadingZero = true;
    for (QChar c : text) {
        if (c == QLatin1Char('E')) break;
        if (c.isDigit()) {
            if (c != QLatin1Char('0')) leadingZero = false;
            if (!leadingZero) ++digits;
        }
    }
    if (digits > 15) std::abort();
    const bool scientific = text.contains(QLatin1Char('E'));
    const long double back = numora::strToFloat(text);
    if (value == 0) return text == QStringLiteral("0") ? 0 : (std::abort(), 0);
    if (std::fabs((back - value) / value) > 1e-14L) std::abort();
    const long double magnitude = std::fabs(back);
    if (!scientific && (magnitude < 0.0001L || magnitude >= 1e15L)) std::abort();
    if (scientific && magnitude >= 0.0001L && magnitude < 1e15L) std::abort();
    return 0;
}
