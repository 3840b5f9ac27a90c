#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace numora::test {

// An exact fraction, always in lowest terms with a positive denominator. The checker works
// it out on its own, so a bank is judged without the program's floating-point conversion
// and without the script that wrote the bank.
struct Rational {
    __int128 num = 0;
    __int128 den = 1;

    bool isWhole() const { return den == 1; }
    bool operator==(const Rational& o) const { return num == o.num && den == o.den; }
    bool operator!=(const Rational& o) const { return !(*this == o); }
    bool operator<(const Rational& o) const;
    QString toString() const;  // "7", "-3/4"
};

// The value of a question row (GBK bytes: digits, ".", "+", "-", "×", "÷", "(", ")", ending in
// "="), with the usual precedence. On a malformed row it returns nothing and tells why in
// *error (when error is given). Every operation's result is passed to onStep, if set.
std::optional<Rational> evaluateQuestion(const QByteArray& row, QString* error = nullptr,
                                         const std::function<void(const Rational&)>& onStep = {});

// The exact value of an answer row in the form strToFloat takes (blanks, sign, digits with an
// optional "." and fraction, optional exponent), or nothing when it is not such a number or
// too large to hold exactly.
std::optional<Rational> parseAnswer(const QByteArray& row);

// A row the checker objects to. row is the 1-based row number, 0 for the bank as a whole.
struct BankProblem {
    qsizetype row = 0;
    QString text;
};

struct BankCheck {
    qsizetype questionRows = 0;
    qsizetype answerRows = 0;
    QList<BankProblem> problems;
    // Over every operation of every question that evaluated: the smallest and largest result
    // and whether all of them were whole numbers. Unset when no question evaluated.
    std::optional<Rational> lowestStep;
    std::optional<Rational> highestStep;
    bool wholeSteps = true;
    // Over every answer that evaluated.
    std::optional<Rational> lowestAnswer;
    std::optional<Rational> highestAnswer;

    QString describe() const;  // the problems, one a line, for a failure message
};

// Reads both files with the program's readRowsFile and checks that they have as many rows,
// that every answer row converts with strToFloat, and that every answer equals the value of
// its question. Files that cannot be read are reported as problems, not thrown.
BankCheck checkBank(const QString& questionPath, const QString& answerPath);

// The same for a bank of the drill's table, under a program folder.
BankCheck checkBank(const QString& baseDir, int rangeIndex);

}  // namespace numora::test
