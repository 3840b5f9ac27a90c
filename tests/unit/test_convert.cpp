/*
 * Checks the program's text-to-number conversions against tables of texts. Each text either has
 * the exact value it must give or is marked as rejected. runTable passes every text through one
 * converter and accepts a rejection only as an AppError whose message quotes the text and names
 * the kind of value. The last test checks that equal values written in different ways convert to
 * the same long double.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "base/app_error.h"
#include "base/convert.h"

namespace numora {
namespace {

template <typename T>
struct ConvertCase {
    const char* text;
    // An empty optional marks a text the converter must refuse.
    std::optional<T> value;  // nothing = the text is rejected
};

// kind is the word the error message must use for this converter, such as "integer" for strToInt.
template <typename T, typename F>
void runTable(const std::initializer_list<ConvertCase<T>>& cases, F convert, const char* kind) {
    for (const ConvertCase<T>& c : cases) {
        // Names the text in every failure, so a bad row can be found in a long table.
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        const QString text = QString::fromLatin1(c.text);
        try {
            // A text that should be refused but is accepted fails here, and the value is printed
            // as a double. A text that should be accepted but throws fails at the check below,
            // which prints the error's message.
            const T value = convert(text);
            if (c.value)
                EXPECT_EQ(value, *c.value);
            else
                ADD_FAILURE() << "accepted as " << static_cast<double>(value);
        } catch (const AppError& e) {
            EXPECT_FALSE(c.value.has_value()) << e.message().toStdString();
            // The message format is checked for every error thrown, including errors from texts
            // that should have been accepted.
            EXPECT_EQ(
                e.message(),
                QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
        }
    }
}

TEST(Convert, StrToIntTable) {
    // The rules this table pins down: leading blanks pass but trailing or inner ones do not, at
    // most one sign is allowed, there is no decimal point, exponent or hex, and the limits are
    // exact. For example, "2147483648" is one more than the largest int and is refused, while
    // "-2147483648" is accepted.
    runTable<int>(
        {
            {"0", 0},
            {"42", 42},
            {"-42", -42},
            {"+42", 42},
            {"-0", 0},
            {"   17", 17},
            {"007", 7},
            {"2147483647", 2147483647},
            {"-2147483648", std::numeric_limits<int>::min()},
            {"+0002147483647", 2147483647},
            {"2147483648", std::nullopt},
            {"-2147483649", std::nullopt},
            {"99999999999999999999", std::nullopt},
            {"17 ", std::nullopt},
            {"1 7", std::nullopt},
            {"- 1", std::nullopt},
            {"", std::nullopt},
            {"   ", std::nullopt},
            {"+", std::nullopt},
            {"-", std::nullopt},
            {"+-1", std::nullopt},
            {"1.0", std::nullopt},
            {"1e3", std::nullopt},
            {"abc", std::nullopt},
            {"0x10", std::nullopt},
        },
        strToInt, "integer");
}

TEST(Convert, StrToFloatTable) {
    // Unlike strToInt, blanks on both sides pass here. The range is long double's, so "1e4000"
    // converts but "1e99999" is refused, as are inf, nan, hex floats and a comma used as the
    // decimal point.
    runTable<long double>(
        {
            {"7", 7.0L},
            {"7.0", 7.0L},
            {"07", 7.0L},
            {"+7", 7.0L},
            {" 7 ", 7.0L},
            {".5", 0.5L},
            {"5.", 5.0L},
            {"1e3", 1000.0L},
            {"1E-5", 1e-5L},
            {"2.5e+1", 25.0L},
            {"-0.25", -0.25L},
            {"0.1", 0.1L},
            {"1e4000", 1e4000L},  // beyond double, still within long double
            {"-", std::nullopt},
            {"+", std::nullopt},
            {".", std::nullopt},
            {"", std::nullopt},
            {"   ", std::nullopt},
            {"1e", std::nullopt},
            {"1e+", std::nullopt},
            {"e5", std::nullopt},
            {".e5", std::nullopt},
            {"1.2.3", std::nullopt},
            {"12abc", std::nullopt},
            {"1 2", std::nullopt},
            {"1,5", std::nullopt},
            {"+-7", std::nullopt},
            {"0x1p3", std::nullopt},
            {"inf", std::nullopt},
            {"nan", std::nullopt},
            {"1e99999", std::nullopt},
            {"-1e99999", std::nullopt},
        },
        strToFloat, "floating point");
}

TEST(Convert, StrToFloatTreatsEqualValuesAsEqual) {
    // Each spelling must give exactly the same long double as "0.5", not just a close one.
    for (const char* same : {"0.5", ".5", "0.50", "5e-1", "+0.500", " 0.5"})
        EXPECT_EQ(strToFloat(QString::fromLatin1(same)), strToFloat(QStringLiteral("0.5"))) << same;
    for (const char* same : {"7", "7.0", "07", "+7", "70e-1"})
        EXPECT_EQ(strToFloat(QString::fromLatin1(same)), 7.0L) << same;
    // As doubles, the two texts round to the same value. They can differ here only if the
    // conversion keeps more precision than a double.
    EXPECT_NE(strToFloat(QStringLiteral("0.3")), strToFloat(QStringLiteral("0.30000000000000001")));
}

}  // namespace
}  // namespace numora
