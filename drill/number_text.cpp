#include "drill/number_text.h"

#include "base/app_error.h"
#include "base/convert.h"

namespace numora {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool isNumberRuleText(const QByteArray& text) {
    if (text.isEmpty() || text.size() > kLongestNumberText) return false;
    qsizetype i = 0;
    if (text[i] == '-') ++i;
    const qsizetype mantissa = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == mantissa) return false;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fraction = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == fraction) return false;
    }
    if (i < text.size() && text[i] == 'E') {
        ++i;
        if (i < text.size() && text[i] == '-') ++i;
        const qsizetype exponent = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == exponent) return false;
    }
    if (i != text.size()) return false;
    // Plain decimals of at most 15 significant digits from 0.0001 up to below 1E15 come back
    // unchanged from the rule, and are most answers; only the rest needs the round trip.
    if (text.indexOf('E') < 0) {
        const qsizetype point = text.indexOf('.');
        const qsizetype intDigits = (point < 0 ? text.size() : point) - mantissa;
        const bool zeroInt = text[mantissa] == '0';
        if (zeroInt && intDigits > 1) return false;                            // "08"
        if (point < 0) return intDigits <= 15 && !(zeroInt && mantissa == 1);  // not "-0"
        if (text.back() == '0') return false;                                  // "2.50"
        qsizetype leadingZeros = 0;
        if (zeroInt)
            while (text[point + 1 + leadingZeros] == '0') ++leadingZeros;
        const qsizetype fraction = text.size() - point - 1;
        const qsizetype significant = zeroInt ? fraction - leadingZeros : intDigits + fraction;
        if (intDigits <= 15 && significant <= 15 && leadingZeros <= 3) return true;
    }
    // The shape alone lets through "08", "2.50" or "0.00001"; the rule writes each one way.
    try {
        return formatNumber(strToFloat(QString::fromLatin1(text))).toLatin1() == text;
    } catch (const AppError&) {
        return false;  // beyond the range of a number
    }
}

}  // namespace numora
