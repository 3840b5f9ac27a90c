/*
 * Works out bank questions exactly as fractions in 128 bits. Evaluator parses the decoded text by
 * recursive descent and combines values through add and multiply, each of which reduces its
 * result. exactDecimalText turns a fraction into terminating decimal text, and numberTextValue
 * reads number-rule text back into a fraction. workOutAnswer chains these steps and accepts the
 * number rule's text only when it reads back as the same fraction. Any overflow, division by zero
 * or bad form gives nullopt instead of a rounded value.
 */
#include "drill/exact_decimal.h"

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"

namespace numora {

namespace {

using Int = __int128;

// Shifting 1 to bit 127 and casting back to signed gives the most negative 128-bit value.
constexpr Int kMinInt = static_cast<Int>(static_cast<unsigned __int128>(1) << 127);

// Euclid's algorithm on absolute values: gcdOf(12, -18) passes 12,18 then 18,12 then 12,6 and
// gives 6. gcdOf(0, b) is |b|, and gcdOf(0, 0) is 0.
Int gcdOf(Int a, Int b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// The sign moves to the numerator and both parts are divided by their gcd: (6, -4) becomes (-6,
// 4), then (-3, 2). A zero numerator reduces to 0/1, the same as a default ExactValue.
std::optional<ExactValue> reduced(Int num, Int den) {
    // The most negative value has no positive counterpart; taking it out keeps negation safe.
    if (den == 0 || num == kMinInt || den == kMinInt) return std::nullopt;
    if (den < 0) {
        if (__builtin_mul_overflow(num, -1, &num) || __builtin_mul_overflow(den, -1, &den))
            return std::nullopt;
    }
    const Int g = gcdOf(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return ExactValue{num, den};
}

// Cross-multiplies over the product of the denominators, then reduces: 1/10 + 1/5 gives (5 +
// 10)/50 = 15/50, then 3/10.
std::optional<ExactValue> add(const ExactValue& a, const ExactValue& b, bool subtract) {
    Int left, right, den;
    if (__builtin_mul_overflow(a.num, b.den, &left) ||
        __builtin_mul_overflow(b.num, a.den, &right) || __builtin_mul_overflow(a.den, b.den, &den))
        return std::nullopt;
    Int num;
    if (subtract ? __builtin_sub_overflow(left, right, &num)
                 : __builtin_add_overflow(left, right, &num))
        return std::nullopt;
    return reduced(num, den);
}

// Division multiplies by b's reciprocal. Each numerator is reduced against the other side's
// denominator first: 2/3 ÷ 4/9 takes g1 = gcd(2,4) = 2 and g2 = gcd(9,3) = 3, giving 3/2. A gcd of
// 0 (both parts zero) is skipped so nothing divides by it.
std::optional<ExactValue> multiply(const ExactValue& a, const ExactValue& b, bool divide) {
    const Int bNum = divide ? b.den : b.num;
    const Int bDen = divide ? b.num : b.den;
    // Cross-reducing first keeps the products small.
    const Int g1 = gcdOf(a.num, bDen);
    const Int g2 = gcdOf(bNum, a.den);
    // bDen is zero only when dividing by a zero value.
    if (bDen == 0) return std::nullopt;
    Int num, den;
    if (__builtin_mul_overflow(g1 ? a.num / g1 : a.num, g2 ? bNum / g2 : bNum, &num) ||
        __builtin_mul_overflow(g2 ? a.den / g2 : a.den, g1 ? bDen / g1 : bDen, &den))
        return std::nullopt;
    return reduced(num, den);
}

// 10^38 still fits in 128 bits; from exponent 39 on the result is nullopt. An exponent of zero
// gives 1.
std::optional<Int> powerOfTen(qsizetype exponent) {
    Int out = 1;
    for (qsizetype i = 0; i < exponent; ++i)
        if (__builtin_mul_overflow(out, 10, &out)) return std::nullopt;
    return out;
}

// Recursive descent over the decoded question text:
//   expression := term (("+" | "-") term)*
//   term       := factor (("×" | "÷") factor)*
//   factor     := number | "(" expression ")" | "-" factor at the start or after "("
class Evaluator {
  public:
    explicit Evaluator(QStringView text) : m_text(text) {}

    // The whole text must be one expression, then "=", then nothing but blanks. Anything left
    // unread fails the question.
    std::optional<ExactValue> run() {
        std::optional<ExactValue> value = expression(true);
        if (!value) return std::nullopt;
        if (!take(u'=')) return std::nullopt;
        skipBlanks();
        if (m_pos != m_text.size()) return std::nullopt;
        return value;
    }

  private:
    static constexpr int kMaxDepth = 64;

    void skipBlanks() {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == QLatin1Char(' ') || m_text[m_pos] == QChar(0x3000)))
            ++m_pos;
    }

    // Blanks are skipped before every token, so they may stand between any two parts.
    bool take(char16_t c) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == QChar(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Left-associative: 8-3-2 is (8-3)-2 = 3. A failed step ends the loop with nullopt, and run
    // then rejects the text.
    std::optional<ExactValue> expression(bool opening) {
        std::optional<ExactValue> value = term(opening);
        while (value) {
            if (take(u'+'))
                value =
                    combine(value, term(false), [](auto& a, auto& b) { return add(a, b, false); });
            else if (take(u'-'))
                value =
                    combine(value, term(false), [](auto& a, auto& b) { return add(a, b, true); });
            else
                break;
        }
        return value;
    }

    // × and ÷ bind tighter because each term is complete before expression sees "+" or "-".
    std::optional<ExactValue> term(bool opening) {
        std::optional<ExactValue> value = factor(opening);
        while (value) {
            if (take(u'×'))
                value = combine(value, factor(false),
                                [](auto& a, auto& b) { return multiply(a, b, false); });
            else if (take(u'÷'))
                value = combine(value, factor(false),
                                [](auto& a, auto& b) { return multiply(a, b, true); });
            else
                break;
        }
        return value;
    }

    template <typename Op>
    static std::optional<ExactValue> combine(const std::optional<ExactValue>& a,
                                             const std::optional<ExactValue>& b, Op op) {
        if (!a || !b) return std::nullopt;
        return op(*a, *b);
    }

    // The depth counts nested factors, leading minuses included. Beyond 64 the text fails instead
    // of recursing deeper. opening reaches only the first factor of an expression, so a leading
    // "-" is read as 0 minus the next factor. A bracket may be closed in either width: "(" with
    // "）" is accepted.
    std::optional<ExactValue> factor(bool opening) {
        if (++m_depth > kMaxDepth) return std::nullopt;
        std::optional<ExactValue> value;
        if (take(u'(') || take(u'（')) {
            value = expression(true);
            if (value && !take(u')') && !take(u'）')) value.reset();
        } else if (opening && take(u'-')) {
            value = combine(ExactValue{}, factor(false),
                            [](auto& a, auto& b) { return add(a, b, true); });
        } else {
            value = number();
        }
        --m_depth;
        return value;
    }

    // Digits may take one point after at least one digit, and each digit after it multiplies den
    // by 10. "2.50" is read as 250/100 and reduced to 5/2.
    std::optional<ExactValue> number() {
        skipBlanks();
        Int num = 0, den = 1;
        qsizetype digits = 0;
        bool point = false;
        for (; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('.') && !point && digits > 0) {
                point = true;
                continue;
            }
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
            if (__builtin_mul_overflow(num, 10, &num) ||
                __builtin_add_overflow(num, c.unicode() - '0', &num))
                return std::nullopt;
            if (point && __builtin_mul_overflow(den, 10, &den)) return std::nullopt;
            ++digits;
        }
        // "12." has no fraction digits: not a number the banks write.
        if (digits == 0 || (point && m_text[m_pos - 1] == QLatin1Char('.'))) return std::nullopt;
        return reduced(num, den);
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// Expects a value of zero or more and prepends digits, most significant first.
std::string digitsOf(Int value) {
    if (value == 0) return "0";
    std::string out;
    while (value > 0) {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return out;
}

}  // namespace

std::optional<ExactValue> evaluateQuestion(QStringView text) {
    return Evaluator(text).run();
}

// Long division on the magnitude. For -64/25 the integer part is 2 and the remainder 14. 140/25
// gives 5, remainder 15; 150/25 gives 6, remainder 0: "-2.56". The loop ends because the
// denominator holds only 2s and 5s.
std::optional<QString> exactDecimalText(const ExactValue& value) {
    // Only a denominator with no prime factor but 2 and 5 gives a decimal that ends.
    Int den = value.den;
    while (den % 2 == 0) den /= 2;
    while (den % 5 == 0) den /= 5;
    if (den != 1) return std::nullopt;
    const bool negative = value.num < 0;
    const Int magnitude = negative ? -value.num : value.num;
    std::string text = negative ? "-" : "";
    text += digitsOf(magnitude / value.den);
    Int rest = magnitude % value.den;
    if (rest != 0) text.push_back('.');
    while (rest != 0) {
        if (__builtin_mul_overflow(rest, 10, &rest)) return std::nullopt;
        text.push_back(static_cast<char>('0' + static_cast<int>(rest / value.den)));
        rest %= value.den;
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The point is skipped while digits build one integer, and the fraction digits come off the
// exponent. "2.5E-3" gives 25 with exponent -3 - 1 = -4, so 25/10000, reduced to 1/400. A sixth
// exponent digit stops the loop and leaves text unread, which fails.
std::optional<ExactValue> numberTextValue(QByteArrayView text) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    Int num = 0;
    qsizetype fractionDigits = 0;
    qsizetype digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point && digits > 0) {
            point = true;
            continue;
        }
        if (!isDigit(c)) break;
        if (__builtin_mul_overflow(num, 10, &num) || __builtin_add_overflow(num, c - '0', &num))
            return std::nullopt;
        ++digits;
        if (point) ++fractionDigits;
    }
    if (digits == 0 || (point && fractionDigits == 0)) return std::nullopt;
    qsizetype exponent = 0;
    if (i < text.size() && text[i] == 'E') {
        ++i;
        const bool down = i < text.size() && text[i] == '-';
        if (down) ++i;
        const qsizetype start = i;
        // Beyond four digits no exponent leaves a value that 128 bits hold.
        for (; i < text.size() && isDigit(text[i]) && i - start < 5; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (i == start) return std::nullopt;
        if (down) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    exponent -= fractionDigits;
    const std::optional<Int> scale = powerOfTen(exponent < 0 ? -exponent : exponent);
    if (!scale) return std::nullopt;
    if (negative) num = -num;
    if (exponent < 0) return reduced(num, *scale);
    if (__builtin_mul_overflow(num, *scale, &num)) return std::nullopt;
    return reduced(num, 1);
}

// The number rule goes through a floating value. An AppError on the way, or text that differs from
// the exact value, drops the answer; 1/3 already stops at exactDecimalText.
std::optional<QByteArray> workOutAnswer(const QByteArray& question) {
    const std::optional<ExactValue> value = evaluateQuestion(fromGbk(question));
    if (!value) return std::nullopt;
    const std::optional<QString> decimal = exactDecimalText(*value);
    if (!decimal) return std::nullopt;
    QByteArray text;
    try {
        text = formatNumber(strToFloat(*decimal)).toLatin1();
    } catch (const AppError&) {
        return std::nullopt;
    }
    // The drill compares what the pupil types with this text's value, not with the exact one.
    if (numberTextValue(text) != value) return std::nullopt;
    return text;
}

}  // namespace numora
