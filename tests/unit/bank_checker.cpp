/*
 * Checks a question bank against its answer file by working each question out exactly. Both row
 * files are read. Each GBK question row is parsed by a recursive-descent parser into a 128-bit
 * rational, and each answer row is parsed as an exact decimal; any mismatch or unreadable row
 * becomes a problem tagged with its 1-based row. Overflow anywhere in the arithmetic throws
 * TooLarge and a parse error throws QuestionParser::Failed, and evaluateQuestion and parseAnswer
 * turn both into an empty result. Along the way the check keeps the lowest and highest answer and
 * intermediate step, and whether every step was whole.
 */
#include "bank_checker.h"

#include <string>

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"
#include "files/question_bank.h"
#include "files/regular_file.h"

namespace numora::test {

namespace {

using i128 = __int128;

// Thrown inside the arithmetic when a number no longer fits; turned into a problem text.
struct TooLarge {};

i128 abs128(i128 v) {
    if (v < 0) {
        if (v == -v) throw TooLarge{};  // the most negative value has no positive twin
        return -v;
    }
    return v;
}

// Euclid's algorithm on absolute values. The result is never negative, and gcd128(0, 0) is 0.
i128 gcd128(i128 a, i128 b) {
    a = abs128(a);
    b = abs128(b);
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

i128 mul(i128 a, i128 b) {
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) throw TooLarge{};
    return r;
}

i128 add(i128 a, i128 b) {
    i128 r;
    if (__builtin_add_overflow(a, b, &r)) throw TooLarge{};
    return r;
}

// Normalises a fraction: the sign moves to the numerator and common factors are removed. For
// example, make(4, -6) becomes -4/6 and then -2/3, and make(0, 5) becomes 0/1.
Rational make(i128 num, i128 den) {
    if (den < 0) {
        num = mul(num, -1);
        den = mul(den, -1);
    }
    const i128 g = gcd128(num, den);
    // Skipping a g of 0 (both values zero) avoids a division by zero; a g of 1 would change
    // nothing.
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return Rational{num, den};
}

Rational plus(const Rational& a, const Rational& b) {
    // Each numerator is scaled by the other denominator divided by their gcd, so the common
    // denominator is their least common multiple. For 1/6 + 1/4: g is 2, the numerator is 1·2 +
    // 1·3 = 5 and the denominator is 3·4 = 12, giving 5/12.
    const i128 g = gcd128(a.den, b.den);
    return make(add(mul(a.num, b.den / g), mul(b.num, a.den / g)), mul(a.den / g, b.den));
}

Rational negate(const Rational& a) {
    return Rational{mul(a.num, -1), a.den};
}

Rational times(const Rational& a, const Rational& b) {
    // Factors are cancelled across the two fractions before multiplying, to keep the products
    // small. For 2/3 × 9/4, g1 = 2 and g2 = 3, giving 3/2. A zero numerator cancels nothing.
    const i128 g1 = a.num == 0 ? 1 : gcd128(a.num, b.den);
    const i128 g2 = b.num == 0 ? 1 : gcd128(b.num, a.den);
    return make(mul(a.num / g1, b.num / g2), mul(a.den / g2, b.den / g1));
}

std::string toDecimal(i128 v) {
    if (v == 0) return "0";
    const bool negative = v < 0;
    std::string out;
    while (v != 0) {
        // For a negative v the remainder is negative too, so its absolute value is the digit. v
        // itself is never negated, which keeps the most negative value printable.
        const int digit = static_cast<int>(v % 10);
        out.insert(out.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        v /= 10;
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}

// Recursive descent over the GBK bytes of one question row.
class QuestionParser {
  public:
    // Both arguments are held by reference and must outlive the parser.
    QuestionParser(const QByteArray& row, const std::function<void(const Rational&)>& onStep)
        : m_row(row), m_onStep(onStep) {}

    // Grammar: a row is an expression, then "=", then nothing more.
    Rational question() {
        const Rational value = expression(0);
        if (m_pos >= m_row.size()) fail(QStringLiteral("the row does not end in \"=\""));
        if (m_row[m_pos] != '=') unexpected();
        ++m_pos;
        if (m_pos != m_row.size()) unexpected();
        return value;
    }

    QString error() const { return m_error; }

    struct Failed {};

  private:
    enum Op { None, Plus, Minus, Times, Divide, Open, Close, Equals, Digit };

    // Only ASCII digits and + - ( ) = are single-byte tokens. A 0xA1 lead byte followed by 0xC1 or
    // 0xC2 is Times or Divide, and any other byte, including ".", is None.
    Op peek() const {
        if (m_pos >= m_row.size()) return None;
        const unsigned char c = static_cast<unsigned char>(m_row[m_pos]);
        if (c >= '0' && c <= '9') return Digit;
        switch (c) {
            case '+':
                return Plus;
            case '-':
                return Minus;
            case '(':
                return Open;
            case ')':
                return Close;
            case '=':
                return Equals;
            case 0xA1:
                if (m_pos + 1 < m_row.size()) {
                    const unsigned char d = static_cast<unsigned char>(m_row[m_pos + 1]);
                    if (d == 0xC1) return Times;
                    if (d == 0xC2) return Divide;
                }
                return None;
            default:
                return None;
        }
    }

    // Times and Divide are two bytes long.
    void advance(Op op) { m_pos += (op == Times || op == Divide) ? 2 : 1; }

    // Called once per operator applied, so the reported values are intermediate results, not the
    // numbers read.
    Rational step(const Rational& value) {
        if (m_onStep) m_onStep(value);
        return value;
    }

    Rational expression(int depth) {
        Rational value = term(depth);
        // The loop makes + and - left-associative: 1-2-3 is (1-2)-3 = -4.
        for (Op op = peek(); op == Plus || op == Minus; op = peek()) {
            advance(op);
            const Rational right = term(depth);
            value = step(plus(value, op == Plus ? right : negate(right)));
        }
        return value;
    }

    // Terms bind tighter than expressions, so 2+3×4 steps through 12 and then 14.
    Rational term(int depth) {
        Rational value = factor(depth);
        for (Op op = peek(); op == Times || op == Divide; op = peek()) {
            advance(op);
            const Rational right = factor(depth);
            if (op == Divide) {
                if (right.num == 0) fail(QStringLiteral("division by zero"));
                // Division multiplies by the reciprocal; make moves a negative divisor's sign to
                // the numerator.
                value = step(times(value, make(right.den, right.num)));
            } else {
                value = step(times(value, right));
            }
        }
        return value;
    }

    Rational factor(int depth) {
        const Op op = peek();
        if (op == Digit) return number();
        if (op == Open) {
            // The depth cap bounds the recursion on deeply nested parentheses.
            if (depth >= 64) fail(QStringLiteral("parentheses nested too deep"));
            advance(op);
            const Rational value = expression(depth + 1);
            if (peek() != Close) unexpected();
            advance(Close);
            return value;
        }
        // Anything else, including a leading minus sign, is unexpected, since there is no unary
        // minus. This call never returns.
        unexpected();
    }

    // A decimal point must be followed by at least one digit: "2.50" reads as 250/100 and becomes
    // 5/2, while "3." fails.
    Rational number() {
        i128 num = 0;
        i128 den = 1;
        while (peek() == Digit) num = add(mul(num, 10), m_row[m_pos++] - '0');
        if (m_pos < m_row.size() && m_row[m_pos] == '.') {
            ++m_pos;
            if (peek() != Digit) unexpected();
            while (peek() == Digit) {
                num = add(mul(num, 10), m_row[m_pos++] - '0');
                den = mul(den, 10);
            }
        }
        return make(num, den);
    }

    [[noreturn]] void unexpected() {
        if (m_pos >= m_row.size()) fail(QStringLiteral("the row ends too soon"));
        // The byte is shown as two hex digits and the position counts from 1, e.g. "unexpected
        // byte 0x41 at position 1".
        fail(QStringLiteral("unexpected byte 0x%1 at position %2")
                 .arg(static_cast<unsigned char>(m_row[m_pos]), 2, 16, QLatin1Char('0'))
                 .arg(m_pos + 1));
    }

    // The message is kept so evaluateQuestion can read it after catching Failed.
    [[noreturn]] void fail(const QString& why) {
        m_error = why;
        throw Failed{};
    }

    const QByteArray& m_row;
    const std::function<void(const Rational&)>& m_onStep;
    qsizetype m_pos = 0;
    QString m_error;
};

// The first value sets both bounds.
void widen(std::optional<Rational>& low, std::optional<Rational>& high, const Rational& v) {
    if (!low || v < *low) low = v;
    if (!high || *high < v) high = v;
}

// The row is decoded from GBK and wrapped in single quotes for problem texts.
QString shown(const QByteArray& row) {
    return QLatin1Char('\'') + fromGbk(row) + QLatin1Char('\'');
}

}  // namespace

bool Rational::operator<(const Rational& o) const {
    try {
        // Cross-multiplication is valid because make keeps denominators positive. On overflow the
        // comparison falls back to long double and is then only approximate.
        return mul(num, o.den) < mul(o.num, den);
    } catch (const TooLarge&) {
        return static_cast<long double>(num) / static_cast<long double>(den) <
               static_cast<long double>(o.num) / static_cast<long double>(o.den);
    }
}

// Gives "5/2", or just "-3" when the denominator is 1.
QString Rational::toString() const {
    std::string s = toDecimal(num);
    if (den != 1) s += "/" + toDecimal(den);
    return QString::fromStdString(s);
}

// Returns the exact value, or nullopt with the reason written to error when error is not null.
std::optional<Rational> evaluateQuestion(const QByteArray& row, QString* error,
                                         const std::function<void(const Rational&)>& onStep) {
    QuestionParser parser(row, onStep);
    try {
        return parser.question();
    } catch (const QuestionParser::Failed&) {
        if (error) *error = parser.error();
    } catch (const TooLarge&) {
        if (error) *error = QStringLiteral("a number is too large to work out exactly");
    }
    return std::nullopt;
}

// Accepts optional spaces around an optional sign, digits with an optional fraction, and an
// optional exponent; any other byte left over rejects the row. For "-1.50e1", the trailing zero is
// dropped to leave fraction "5", the digits are "15", the exponent becomes 1 - 1 = 0, and the
// result is -15.
std::optional<Rational> parseAnswer(const QByteArray& row) {
    qsizetype i = 0;
    qsizetype end = row.size();
    while (i < end && row[i] == ' ') ++i;
    while (end > i && row[end - 1] == ' ') --end;
    const auto isDigit = [&](qsizetype k) { return k < end && row[k] >= '0' && row[k] <= '9'; };

    bool negative = false;
    if (i < end && (row[i] == '+' || row[i] == '-')) negative = row[i++] == '-';
    std::string whole;
    std::string fraction;
    while (isDigit(i)) whole.push_back(row[i++]);
    if (i < end && row[i] == '.') {
        ++i;
        while (isDigit(i)) fraction.push_back(row[i++]);
    }
    // At least one digit is required, so "." and "-" fail while ".5" and "5." pass.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    long long exponent = 0;
    if (i < end && (row[i] == 'e' || row[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (row[i] == '+' || row[i] == '-')) negativeExponent = row[i++] == '-';
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i)) {
            exponent = exponent * 10 + (row[i++] - '0');
            // The exponent is capped while it is read, so it cannot overflow.
            if (exponent > 1000000) return std::nullopt;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != end) return std::nullopt;

    // Zeros that change nothing are dropped first, so "0.500000" holds as well as "0.5".
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    size_t lead = 0;
    while (lead < whole.size() && whole[lead] == '0') ++lead;
    whole.erase(0, lead);
    const std::string digits = whole + fraction;
    // An all-zero value returns before the exponent range check, so "0e500" is accepted.
    if (digits.find_first_not_of('0') == std::string::npos) return Rational{};
    exponent -= static_cast<long long>(fraction.size());
    // 10^38 is the largest power of ten that fits in a signed 128-bit integer.
    if (exponent > 38 || exponent < -38) return std::nullopt;
    try {
        i128 num = 0;
        for (char c : digits) num = add(mul(num, 10), c - '0');
        i128 den = 1;
        for (long long k = 0; k < (exponent < 0 ? -exponent : exponent); ++k) {
            if (exponent < 0)
                den = mul(den, 10);
            else
                num = mul(num, 10);
        }
        if (negative) num = -num;
        return make(num, den);
    } catch (const TooLarge&) {
        return std::nullopt;
    }
}

QString BankCheck::describe() const {
    QString out;
    // Row 0 marks a file-level problem and is printed without a row prefix.
    for (const BankProblem& p : problems)
        out += (p.row > 0 ? QStringLiteral("row %1: ").arg(p.row) : QString()) + p.text +
               QLatin1Char('\n');
    return out;
}

BankCheck checkBank(const QString& questionPath, const QString& answerPath) {
    BankCheck check;
    Rows questions;
    Rows answers;
    bool readable = true;
    // Both files are read even if the first read fails, so each read error is reported. The answer
    // file is read first.
    for (const auto& [path, rows] :
         {std::pair{answerPath, &answers}, std::pair{questionPath, &questions}}) {
        try {
            *rows = readRowsFile(path);
        } catch (const AppError& e) {
            check.problems.append({0, e.message()});
            readable = false;
        }
    }
    // The counts are set even when a read failed.
    check.questionRows = questions.size();
    check.answerRows = answers.size();
    if (!readable) return check;
    // A count mismatch is reported, but the rows that both files share are still compared.
    if (questions.size() != answers.size())
        check.problems.append({0, QStringLiteral("%1 question rows but %2 answer rows")
                                      .arg(questions.size())
                                      .arg(answers.size())});

    const auto onStep = [&check](const Rational& v) {
        widen(check.lowestStep, check.highestStep, v);
        if (!v.isWhole()) check.wholeSteps = false;
    };
    const qsizetype rows = std::min(questions.size(), answers.size());
    for (qsizetype i = 0; i < rows; ++i) {
        const QByteArray& question = questions[i];
        const QByteArray& answer = answers[i];
        const auto report = [&](const QString& text) { check.problems.append({i + 1, text}); };

        // Each answer must first pass strToFloat, and its error message is reported as it stands.
        try {
            strToFloat(fromGbk(answer));
        } catch (const AppError& e) {
            report(e.message());
            continue;
        }
        const std::optional<Rational> given = parseAnswer(answer);
        if (!given) {
            report(
                QStringLiteral("answer %1 cannot be read as an exact number").arg(shown(answer)));
            continue;
        }
        QString why;
        // onStep widens the step range for every row evaluated, including rows that later
        // mismatch.
        const std::optional<Rational> value = evaluateQuestion(question, &why, onStep);
        if (!value) {
            report(QStringLiteral("question %1: %2").arg(shown(question), why));
            continue;
        }
        // Only answers whose question was worked out count toward the answer range.
        widen(check.lowestAnswer, check.highestAnswer, *given);
        if (*value != *given)
            report(QStringLiteral("question %1 is %2 but the answer %3 is %4")
                       .arg(shown(question), value->toString(), shown(answer), given->toString()));
    }
    return check;
}

BankCheck checkBank(const QString& baseDir, int rangeIndex) {
    // The range index picks the file pair through bankFiles, and both files are joined to baseDir.
    const BankFiles bank = bankFiles(rangeIndex);
    return checkBank(joinPath(baseDir, bank.questionFile), joinPath(baseDir, bank.answerFile));
}

}  // namespace numora::test
