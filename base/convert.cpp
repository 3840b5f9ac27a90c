/*
 * Converts between text and numbers under the program's own strict rules, not the process locale.
 * strToInt and strToFloat check the grammar character by character and throw AppError on any
 * mismatch. strToFloat then hands only a cleaned ASCII copy to strtold_l in the "C" locale.
 * formatNumber builds its output from the digits and exponent that printf's scientific form
 * reports after rounding.
 */
#include "base/convert.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/app_error.h"

namespace numora {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

locale_t cLocale() {
    // The "C" locale object is made once and reused, so "." is the decimal point whatever locale
    // the process runs in.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

int strToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text, all blanks, or a lone sign all end here.
    if (i == n) throw AppError::notAnInteger(text);
    long long value = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i])) throw AppError::notAnInteger(text);
        value = value * 10 + (text[i].unicode() - '0');
        // Digits accumulate in 64 bits and stop just past 2^31, so long input cannot overflow.
        // 2147483648 is let through because it is valid once negated.
        if (value > 2147483648LL) throw AppError::notAnInteger(text);
    }
    if (negative) value = -value;
    // After the sign is applied, "-2147483648" passes as INT_MIN, while "2147483648" is rejected
    // here.
    if (value > std::numeric_limits<int>::max()) throw AppError::notAnInteger(text);
    return static_cast<int>(value);
}

long double strToFloat(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    qsizetype end = n;
    while (end > i && text[end - 1] == QLatin1Char(' ')) --end;

    std::string ascii;
    // Only the accepted characters are copied, so strtold_l sees a string that matches the grammar
    // already checked.
    ascii.reserve(static_cast<size_t>(end - i));
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ascii.push_back(static_cast<char>(text[i].unicode()));
        ++i;
    }
    int mantissaDigits = 0;
    while (i < end && isDigit(text[i])) {
        ascii.push_back(static_cast<char>(text[i++].unicode()));
        ++mantissaDigits;
    }
    if (i < end && text[i] == QLatin1Char('.')) {
        ascii.push_back('.');
        ++i;
        while (i < end && isDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i++].unicode()));
            ++mantissaDigits;
        }
    }
    // Digits before and after the point are counted together, so ".5" and "5." are accepted but
    // "." is not.
    if (mantissaDigits == 0) throw AppError::notAFloat(text);
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ascii.push_back(static_cast<char>(text[i++].unicode()));
        int exponentDigits = 0;
        while (i < end && isDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i++].unicode()));
            ++exponentDigits;
        }
        if (exponentDigits == 0) throw AppError::notAFloat(text);
    }
    // Anything left before the trailing blanks, such as a second point or a letter, makes the
    // whole text invalid.
    if (i != end) throw AppError::notAFloat(text);

    const long double value = strtold_l(ascii.c_str(), nullptr, cLocale());
    // A value too large for long double comes back as infinity and is rejected. Values too small
    // to hold are not checked here.
    if (std::isinf(value) || std::isnan(value)) throw AppError::notAFloat(text);
    return value;
}

QString formatNumber(long double value) {
    // NaN formats as "0", the same as zero.
    if (value == 0 || std::isnan(value)) return QStringLiteral("0");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // "%.14Le" rounds to 15 significant digits and tells the decimal exponent of the
    // rounded value, which decides between plain and scientific form.
    char buf[64];
    // For 1234.5 this gives "1.23450000000000e+03". The sign is left out and added back from value
    // below.
    std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out;
    if (value < 0) out.push_back('-');
    // Using the rounded exponent means 999999999999999.9, which prints as 1.00000000000000e+15,
    // goes to scientific form as "1E15".
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            // For exponent -3, "0." is followed by two zeros and then the digits, so 0.001 gives
            // "0.001".
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intLen = static_cast<size_t>(exponent) + 1;
            // If the digits fit in the integer part, they are padded with zeros: digits "12" with
            // exponent 4 give "12000". Otherwise the point goes after intLen digits: "12345" with
            // exponent 3 gives "1234.5".
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out.append(digits, 0, intLen);
                out.push_back('.');
                out.append(digits, intLen, std::string::npos);
            }
        }
    } else {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        // The exponent is written with no "+" and no padding, as in "5E-5" or "1.5E20".
        out += std::to_string(exponent);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace numora
