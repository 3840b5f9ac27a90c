#pragma once

// Exact arithmetic on the questions of the banks: decimal numbers, + - × ÷ and brackets,
// worked out as fractions so that 0.1 + 0.2 is 0.3 and not a binary neighbour of it.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace numora {

// A fraction in lowest terms with a positive denominator. Every operation checks for
// overflow instead of rounding; a value beyond what 128 bits hold is no value.
struct ExactValue {
    __int128 num = 0;
    __int128 den = 1;
    bool operator==(const ExactValue& o) const { return num == o.num && den == o.den; }
    bool operator!=(const ExactValue& o) const { return !(*this == o); }
};

// The value of a question: decimal numbers, + - × ÷, round brackets (ASCII or full-width),
// the usual precedence, a leading "-" at the start or after "(", ending in "=", blanks
// (ASCII or ideographic) allowed between. nullopt for text of another form, a division by
// zero, brackets nested too deep or a value beyond what can be held exactly.
std::optional<ExactValue> evaluateQuestion(QStringView text);

// The value's exact decimal text ("-2.56", "0.00005"); nullopt when it does not terminate.
std::optional<QString> exactDecimalText(const ExactValue& value);

// The exact value of a number as the number rule writes one: an optional "-", digits, an
// optional "." with digits, an optional "E" with an optional "-" and digits. nullopt for
// other text or a value beyond what can be held exactly.
std::optional<ExactValue> numberTextValue(QByteArrayView text);

// The answer of a question worked out from its GBK text, written by the number rule.
// nullopt when the question cannot be evaluated, its value is not a terminating decimal, or
// the rule's text would not be that value exactly (beyond 15 significant digits the rule
// rounds, and the drill would then mark the right answer wrong).
std::optional<QByteArray> workOutAnswer(const QByteArray& question);

}  // namespace numora
