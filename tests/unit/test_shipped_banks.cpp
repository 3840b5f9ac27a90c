/*
 * Checks the question banks shipped in the source tree and the bank checker that verifies them.
 * For each range in kShipped, checkBank must report no problems, equal question and answer counts,
 * no negative answer or step, and steps within the bank's ceiling. The files themselves must be CR
 * LF rows with no repeated questions and with answers in plain form. Further tests cover
 * evaluateQuestion (precedence, exact rationals, malformed rows, the steps it reports) and
 * parseAnswer against strToFloat. The last tests run checkBank on small banks written to
 * data/make.tm and data/make.da, where problems are reported by row, with 0 for faults of a whole
 * file.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "bank_checker.h"
#include "base/app_error.h"
#include "base/convert.h"
#include "files/file_writer.h"
#include "files/question_bank.h"
#include "files/regular_file.h"
#include "test_support.h"

namespace numora::test {
namespace {

// Builds an exact Rational, so expected values compare without rounding. The denominator defaults
// to 1 for whole numbers.
Rational frac(long long num, long long den = 1) {
    return Rational{num, den};
}

// ---- the shipped banks --------------------------------------------------------------------

struct ShippedBank {
    // The bank number passed to checkBank and bankFiles.
    int range;
    const char* name;
    // Least number of question rows the bank must have.
    qsizetype minRows;
    long long highest;  // no operation of any question goes above this (0 = no limit)
    bool whole;         // every operation gives a whole number
    bool decimals;      // the bank is about decimals: some results are not whole
};

void PrintTo(const ShippedBank& b, std::ostream* os) {
    *os << b.name;
}

// Range 0 ("make") only needs 5 rows and sets no ceiling, whole or decimals rule. Range 9's
// ceiling is 9 * 99 = 891. Range 6 needs 162 rows, which is 81 products plus 81 quotients,
// matching the times-table test below.
const ShippedBank kShipped[] = {
    {0, "make", 5, 0, false, false},     {1, "201", 300, 20, true, false},
    {2, "202", 1000, 20, true, false},   {3, "1001", 1000, 100, true, false},
    {4, "1002", 1000, 100, true, false}, {5, "10000a", 1000, 10000, true, false},
    {6, "kj", 162, 81, true, false},     {7, "10000d", 1000, 10000, true, false},
    {8, "sz", 1000, 10000, true, false}, {9, "12", 1000, 9 * 99, true, false},
    {10, "xsjj", 1000, 0, false, true},  {11, "xscc", 1000, 0, false, true},
};

class ShippedBanks : public ::testing::TestWithParam<ShippedBank> {};

TEST_P(ShippedBanks, EveryAnswerIsTheValueOfItsQuestion) {
    const ShippedBank& b = GetParam();
    const BankCheck check = checkBank(sourceDir(), b.range);
    // describe() is streamed so that a failure lists every problem found.
    EXPECT_TRUE(check.problems.isEmpty()) << check.describe().toStdString();
    EXPECT_EQ(check.questionRows, check.answerRows);
    EXPECT_GE(check.questionRows, b.minRows);

    // Asserted, not expected, because the checks below dereference both optionals.
    ASSERT_TRUE(check.lowestAnswer && check.lowestStep);
    // Zero is allowed; only an answer or intermediate result below 0 fails.
    EXPECT_FALSE(*check.lowestAnswer < frac(0)) << check.lowestAnswer->toString().toStdString();
    EXPECT_FALSE(*check.lowestStep < frac(0)) << check.lowestStep->toString().toStdString();
    // A ceiling of 0 skips this check. For range 1, every step must stay at or below 20.
    if (b.highest > 0) {
        EXPECT_FALSE(frac(b.highest) < *check.highestStep)
            << check.highestStep->toString().toStdString();
    }
    if (b.whole) {
        EXPECT_TRUE(check.wholeSteps);
    }
    // A decimals bank must have at least one step that is not whole, so a decimals bank made only
    // of whole numbers fails.
    if (b.decimals) {
        EXPECT_FALSE(check.wholeSteps);
    }
}

TEST_P(ShippedBanks, FilesAreCrLfRowsWithoutRepeatsAndPlainAnswers) {
    const ShippedBank& b = GetParam();
    const BankFiles files = bankFiles(b.range);
    // Answers as a pupil would type them: no sign, no leading or trailing zeros, no exponent.
    static const QRegularExpression plain(QStringLiteral("^(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));

    for (const char* name : {files.questionFile, files.answerFile}) {
        SCOPED_TRACE(name);
        const QString path = joinPath(sourceDir(), name);
        const QByteArray bytes = readFileBytes(path);
        const Rows rows = splitRows(bytes);
        ASSERT_FALSE(rows.isEmpty());
        // joinRows puts CR LF after every row. Any lone CR or LF, a missing final CR LF, or bytes
        // after a NUL therefore make the rejoined bytes differ from the file.
        EXPECT_EQ(bytes, joinRows(rows))
            << "every row must end in CR LF, with no stray line ends or NUL";
        QSet<QByteArray> seen;
        for (const QByteArray& row : rows) {
            // An empty row would mean two line ends in a row.
            ASSERT_FALSE(row.isEmpty());
            // Only question rows must be unique; answer rows are not checked for repeats.
            if (name == files.questionFile) {
                EXPECT_FALSE(seen.contains(row)) << "repeated question " << row.toStdString();
                seen.insert(row);
            } else {
                // fromLatin1 keeps each byte as one character, so any byte outside the pattern
                // makes the row fail.
                EXPECT_TRUE(plain.match(QString::fromLatin1(row)).hasMatch()) << row.toStdString();
            }
        }
    }
}

// Test names are "bank_" plus the bank name, e.g. bank_201.
INSTANTIATE_TEST_SUITE_P(AllRanges, ShippedBanks, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return std::string("bank_") + info.param.name; });

// For every a and b from 1 to 9, the bank must hold "a×b=" and "(a*b)÷a=". For example, a=3, b=4
// needs "3×4=" and "12÷3=".
TEST(ShippedBanks, TimesTableBankHoldsEveryProductAndQuotient) {
    const Rows rows = readRowsFile(joinPath(sourceDir(), bankFiles(6).questionFile));
    const QSet<QByteArray> have(rows.begin(), rows.end());
    for (int a = 1; a <= 9; ++a) {
        for (int b = 1; b <= 9; ++b) {
            const QByteArray product =
                QByteArray::number(a) + gbk("×") + QByteArray::number(b) + '=';
            const QByteArray quotient =
                QByteArray::number(a * b) + gbk("÷") + QByteArray::number(a) + '=';
            EXPECT_TRUE(have.contains(product)) << a << "x" << b;
            EXPECT_TRUE(have.contains(quotient)) << a * b << "/" << a;
        }
    }
}

// Bank 1 is copied into a temporary base with answer 36 raised by one. Exactly one problem must
// result, at row 37 because problem rows count from 1, and its text must quote the question.
TEST(ShippedBanks, CheckerNamesTheOneAnswerThatWasChanged) {
    TempBase base;
    const BankFiles files = bankFiles(1);
    const Rows questions = readRowsFile(joinPath(sourceDir(), files.questionFile));
    Rows answers = readRowsFile(joinPath(sourceDir(), files.answerFile));
    ASSERT_GT(answers.size(), 40);
    const qsizetype changed = 36;
    // toInt works here because the plain-answer check keeps bank 1's answers as bare whole
    // numbers.
    answers[changed] = QByteArray::number(answers[changed].toInt() + 1);
    // The bank file paths lie inside data, so the folder must exist before the files are written.
    base.mkdir(QStringLiteral("data"));
    writeRowsFile(joinPath(base.path(), files.questionFile), questions);
    writeRowsFile(joinPath(base.path(), files.answerFile), answers);

    const BankCheck check = checkBank(base.path(), 1);
    ASSERT_EQ(check.problems.size(), 1) << check.describe().toStdString();
    EXPECT_EQ(check.problems[0].row, changed + 1);
    EXPECT_TRUE(check.problems[0].text.contains(QString::fromLatin1(questions[changed])))
        << check.problems[0].text.toStdString();
}

// ---- the question parser ------------------------------------------------------------------

struct QuestionCase {
    const char* utf8;
    bool valid;
    long long num;
    long long den;
};

// Valid rows are compared as exact rationals: "007+0.50=" is 7 + 1/2 = 15/2, and "1÷3×3=" is
// exactly 1. Rejected rows include blanks, a leading minus, ASCII / and *, text after '=',
// division by zero even when the zero comes from a bracket, malformed decimals and a 41-digit
// number.
TEST(BankChecker, EvaluatesQuestionsWithPrecedenceAndExactDecimals) {
    const QuestionCase cases[] = {
        {"1+2×3=", true, 7, 1},
        {"(1+2)×3=", true, 9, 1},
        {"10-4-3=", true, 3, 1},  // left to right, not 10-(4-3)
        {"48÷6÷2=", true, 4, 1},
        {"2×(3+4)-5=", true, 9, 1},
        {"100-36÷4=", true, 91, 1},
        {"((2+3))×4=", true, 20, 1},
        {"3.6÷0.4=", true, 9, 1},
        {"0.1+0.2=", true, 3, 10},  // exact, where binary floating point is not
        {"7÷4=", true, 7, 4},
        {"1÷3×3=", true, 1, 1},
        {"12=", true, 12, 1},
        {"007+0.50=", true, 15, 2},
        // malformed rows
        {"", false, 0, 0},
        {"1+2", false, 0, 0},
        {"1+2==", false, 0, 0},
        {"1+2=3", false, 0, 0},
        {"1 + 2=", false, 0, 0},
        {"1+(2=", false, 0, 0},
        {"1+2)=", false, 0, 0},
        {"(1+2=", false, 0, 0},
        {"×3=", false, 0, 0},
        {"-3+5=", false, 0, 0},
        {"1/2=", false, 0, 0},
        {"1*2=", false, 0, 0},
        {"3÷0=", false, 0, 0},
        {"3÷(2-2)=", false, 0, 0},
        {"1.=", false, 0, 0},
        {".5+1=", false, 0, 0},
        {"1..5=", false, 0, 0},
        {"1+=", false, 0, 0},
        {"99999999999999999999999999999999999999999=", false, 0, 0},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        QString why;
        // why receives the reason for a rejection; every invalid case must set it.
        const std::optional<Rational> value = evaluateQuestion(gbk(c.utf8), &why);
        if (c.valid) {
            ASSERT_TRUE(value.has_value()) << why.toStdString();
            EXPECT_EQ(value->toString(), frac(c.num, c.den).toString());
        } else {
            EXPECT_FALSE(value.has_value()) << value->toString().toStdString();
            EXPECT_FALSE(why.isEmpty());
        }
    }
    // A lone first byte of a two-byte GBK sign is not an operator.
    EXPECT_FALSE(evaluateQuestion(QByteArray("1\xA1"
                                             "2="))
                     .has_value());
    EXPECT_FALSE(evaluateQuestion(QByteArray("1\xA1\xC3"
                                             "2="))
                     .has_value());
}

// The callback gets each operation's result in the order it is done. "20-17+13=" gives 3 then 16.
// "(90+73)×5-7÷2=" gives 163, 815, then 7/2 before the subtraction, then 815 - 7/2 = 1623/2. Both
// calls add to one list.
TEST(BankChecker, ReportsEveryOperationInTheOrderItIsDone) {
    QStringList steps;
    const auto record = [&steps](const Rational& v) { steps << v.toString(); };
    evaluateQuestion(gbk("20-17+13="), nullptr, record);
    evaluateQuestion(gbk("(90+73)×5-7÷2="), nullptr, record);
    EXPECT_EQ(steps, QStringList({"3", "16", "163", "815", "7/2", "1623/2"}));
}

// parseAnswer must accept exactly what strToFloat accepts: a sign, surrounding blanks, an
// exponent, or no digit on one side of the point. What it rejects makes strToFloat throw AppError.
// For valid text, the exact value must be num/den and strToFloat must equal num/den in long
// double.
TEST(BankChecker, ReadsAnswersExactlyAndAgreesWithStrToFloat) {
    struct AnswerCase {
        const char* text;
        bool valid;
        long long num;
        long long den;
    };
    const AnswerCase cases[] = {
        {"7", true, 7, 1},      {"7.0", true, 7, 1},
        {"07", true, 7, 1},     {"+7", true, 7, 1},
        {" 7 ", true, 7, 1},    {".5", true, 1, 2},
        {"0.50", true, 1, 2},   {"5.", true, 5, 1},
        {"1e3", true, 1000, 1}, {"1E-5", true, 1, 100000},
        {"-0.25", true, -1, 4}, {"2.5e+1", true, 25, 1},
        {"-0", true, 0, 1},     {"0.30000000000000000000000000000000000000000", true, 3, 10},
        {"", false, 0, 0},      {"-", false, 0, 0},
        {"   ", false, 0, 0},   {".", false, 0, 0},
        {"1e", false, 0, 0},    {"e5", false, 0, 0},
        {"1.2.3", false, 0, 0}, {"12abc", false, 0, 0},
        {"1,5", false, 0, 0},   {"+-1", false, 0, 0},
        {"1 2", false, 0, 0},   {"0x10", false, 0, 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Rational> exact = parseAnswer(c.text);
        ASSERT_EQ(exact.has_value(), c.valid);
        if (!c.valid) {
            EXPECT_THROW(strToFloat(QString::fromLatin1(c.text)), AppError);
            continue;
        }
        EXPECT_EQ(exact->toString(), frac(c.num, c.den).toString());
        EXPECT_EQ(strToFloat(QString::fromLatin1(c.text)),
                  static_cast<long double>(c.num) / static_cast<long double>(c.den));
    }
}

// ---- the checker on small banks -----------------------------------------------------------

struct CheckerCase {
    // Expected problem rows in report order; 0 marks a fault of a whole file, such as a count
    // mismatch or a missing file.
    const char* label;
    const char* questions;  // UTF-8; nullptr = no question file
    const char* answers;    // nullptr = no answer file
    QList<qsizetype> problemRows;
    const char* mentions;  // text one of the problems must contain, or nullptr
};

void PrintTo(const CheckerCase& c, std::ostream* os) {
    *os << c.label;
}

class BankCheckerFiles : public ::testing::TestWithParam<CheckerCase> {};

// Writes the case's files as bank 0 (data/make.tm, data/make.da) under a temporary base. It checks
// the problem rows in order, and, when mentions is set, that describe() contains it with <base>
// replaced by the temporary path.
TEST_P(BankCheckerFiles, ReportsTheRowsAtFault) {
    const CheckerCase& c = GetParam();
    TempBase base;
    base.mkdir(QStringLiteral("data"));
    if (c.questions) base.write(QStringLiteral("data/make.tm"), gbk(c.questions));
    if (c.answers) base.write(QStringLiteral("data/make.da"), gbk(c.answers));

    const BankCheck check = checkBank(base.path(), 0);
    QList<qsizetype> rows;
    for (const BankProblem& p : check.problems) rows << p.row;
    EXPECT_EQ(rows, c.problemRows) << check.describe().toStdString();
    if (c.mentions) {
        const QString text =
            QString::fromUtf8(c.mentions).replace(QStringLiteral("<base>"), base.path());
        EXPECT_TRUE(check.describe().contains(text)) << check.describe().toStdString();
    }
}

// equal_in_value shows answers are compared by value, so "7.0", "+7", " 07 " and "1e1" all pass.
// 0.30000000000000001 rounds to the same double as 0.3 but is not exactly 3/10, so float_near_miss
// fails. A count mismatch gives one problem at row 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankCheckerFiles,
    ::testing::Values(
        CheckerCase{"all_right", "1+2=\r\n3×4=\r\n0.25×4=\r\n", "3\r\n12\r\n1\r\n", {}, nullptr},
        CheckerCase{"equal_in_value",
                    "2+5=\r\n2+5=\r\n2+5=\r\n2×5=\r\n",
                    "7.0\r\n+7\r\n 07 \r\n1e1\r\n",
                    {},
                    nullptr},
        CheckerCase{"wrong_answer",
                    "1+2=\r\n3×4=\r\n",
                    "3\r\n13\r\n",
                    {2},
                    "is 12 but the answer '13' is 13"},
        CheckerCase{"not_a_number",
                    "1+2=\r\n",
                    "three\r\n",
                    {1},
                    "'three' is not a valid floating point value"},
        CheckerCase{"rounded_answer", "1÷3=\r\n", "0.333\r\n", {1}, "is 1/3"},
        CheckerCase{"float_near_miss", "0.1+0.2=\r\n", "0.30000000000000001\r\n", {1}, nullptr},
        CheckerCase{"malformed_question", "1+=\r\n2+2=\r\n", "1\r\n4\r\n", {1}, "question '1+='"},
        CheckerCase{"more_questions",
                    "1+1=\r\n2+2=\r\n3+3=\r\n",
                    "2\r\n4\r\n",
                    {0},
                    "3 question rows but 2 answer rows"},
        CheckerCase{"more_answers", "1+1=\r\n", "2\r\n5\r\n", {0}, nullptr},
        CheckerCase{
            "no_answer_file", "1+1=\r\n", nullptr, {0}, "Cannot open file <base>/data/make.da"},
        CheckerCase{
            "no_question_file", nullptr, "2\r\n", {0}, "Cannot open file <base>/data/make.tm"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace numora::test
