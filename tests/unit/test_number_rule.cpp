/*
 * Checks formatNumber's exact text against tables of values: plain decimals without trailing zeros
 * or a minus on zero, rounding to fifteen significant digits, scientific form with a bare E
 * exponent outside the plain range, and whole int values. Rows are compared as std::string so that
 * a failure prints both texts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/convert.h"

namespace numora {
namespace {

// One table row: the value to format and the exact text it must give.
struct NumberCase {
    long double value;
    const char* text;
};

void expectTable(const std::initializer_list<NumberCase>& cases) {
    for (const NumberCase& c : cases) {
        // Names the expected text in any failure, because EXPECT_EQ lets the loop go on past a bad
        // row.
        SCOPED_TRACE(testing::Message() << "expected " << c.text);
        EXPECT_EQ(formatNumber(c.value).toStdString(), std::string(c.text));
    }
}

TEST(NumberRule, PlainNumbersDropTrailingZeros) {
    expectTable({
        {0.0L, "0"},
        {-0.0L, "0"},
        {8.0L, "8"},
        {2.50L, "2.5"},
        {-3.5L, "-3.5"},
        {100.0L, "100"},
        {15.0L, "15"},
        {0.5L, "0.5"},
        {5.55L, "5.55"},
        {-7.0L, "-7"},
        {999999999999.0L, "999999999999"},
        {100000000000000.0L, "100000000000000"},
        {999999999999999.0L, "999999999999999"},
        {-999999999999999.0L, "-999999999999999"},
    });
}

TEST(NumberRule, RoundsToFifteenSignificantDigits) {
    expectTable({
        // Binary fractions do not show their representation error.
        {0.1L + 0.2L, "0.3"},
        {static_cast<long double>(0.1 + 0.2), "0.3"},
        {1.1L * 1.1L, "1.21"},
        {1.0L / 3.0L, "0.333333333333333"},
        {2.0L / 3.0L, "0.666666666666667"},
        {-2.0L / 3.0L, "-0.666666666666667"},
        {123456789.123456789L, "123456789.123457"},
        {100000000000000.4L, "100000000000000"},
        {100000000000000.6L, "100000000000001"},
        {123456789012345.67L, "123456789012346"},
        {999999999999999.4L, "999999999999999"},
        // Rounding up at the 15th digit can carry into a new decade and change the form.
        {999999999999999.9L, "1E15"},
        {9.9999999999999999L, "10"},
        {0.000099999999999999999L, "0.0001"},
    });
}

// 1234567890123456 has sixteen digits, so it leaves the plain range and also loses its last digit
// to rounding.
TEST(NumberRule, ScientificOutsidePlainRange) {
    expectTable({
        {1E15L, "1E15"},
        {-1E15L, "-1E15"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {-1234567890123456.0L, "-1.23456789012346E15"},
        {2.5E20L, "2.5E20"},
        {1E100L, "1E100"},
        {0.00005L, "5E-5"},
        {-0.00005L, "-5E-5"},
        {0.000099999L, "9.9999E-5"},
        {1.5E-10L, "1.5E-10"},
        {1.23456789012345E-5L, "1.23456789012345E-5"},
        {1.234567890123456E-7L, "1.23456789012346E-7"},
    });
}

// 0.0001 is the smallest magnitude still written plain. Fifteen significant digits after the
// leading zeros make a text longer than fifteen characters.
TEST(NumberRule, PlainDownToOneTenThousandth) {
    expectTable({
        {0.0001L, "0.0001"},
        {-0.0001L, "-0.0001"},
        {0.00012345L, "0.00012345"},
        {0.001L, "0.001"},
        {0.000123456789012345L, "0.000123456789012345"},
    });
}

TEST(NumberRule, IntegerCounts) {
    EXPECT_EQ(formatNumber(0), QStringLiteral("0"));
    EXPECT_EQ(formatNumber(-1), QStringLiteral("-1"));
    EXPECT_EQ(formatNumber(1000), QStringLiteral("1000"));
    EXPECT_EQ(formatNumber(INT_MAX), QStringLiteral("2147483647"));
    EXPECT_EQ(formatNumber(INT_MIN), QStringLiteral("-2147483648"));
}

}  // namespace
}  // namespace numora
