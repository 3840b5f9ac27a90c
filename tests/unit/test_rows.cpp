/*
 * Tests the row splitting, joining and line-end normalizing of files/rows.h. A table of cases runs
 * splitRows on raw bytes and readRowsFile on the same bytes written to a temporary file, and both
 * must give the same rows. The cases cover lone CR, lone LF, CR LF, LF CR counted as two ends, a
 * final line end that adds no empty row, and a NUL that ends all content. Separate tests check
 * that joinRows ends every row with CR LF and that normalizeLineEnds turns every line end into CR
 * LF.
 */
#include <gtest/gtest.h>

#include "byte_checks.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "test_support.h"

namespace numora::test {
namespace {

// One split case: label names the instantiated test, content holds the raw bytes, and rows is what
// both readers must return.
struct SplitCase {
    const char* label;
    QByteArray content;
    Rows rows;
};

// Lets gtest print a failing case by its label instead of by its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class RowsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(RowsSplit, SplitsContentAndFileAlike) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(show(splitRows(c.content)), show(c.rows));

    // The same bytes go through a real file, so the file reader is held to the same splitting
    // rules as the in-memory split.
    TempBase base;
    base.write(QStringLiteral("rows.txt"), c.content);
    EXPECT_EQ(show(readRowsFile(base.file(QStringLiteral("rows.txt")))), show(c.rows));
}

// CR LF is one line end but LF CR is two, so "a\n\rb" gives a, an empty row, b. In "a\r\0\nb" the
// CR alone ends row a and the NUL drops the rest, leaving only "a". The last lambda names each
// test after its label.
INSTANTIATE_TEST_SUITE_P(
    Table, RowsSplit,
    ::testing::Values(SplitCase{"empty", RAW(""), {}},
                      SplitCase{"one_row_no_line_end", RAW("a"), {"a"}},
                      SplitCase{"one_row_crlf", RAW("a\r\n"), {"a"}},
                      SplitCase{"crlf", RAW("a\r\nb"), {"a", "b"}},
                      SplitCase{"crlf_final_line_end", RAW("a\r\nb\r\n"), {"a", "b"}},
                      SplitCase{"lone_cr", RAW("a\rb"), {"a", "b"}},
                      SplitCase{"lone_lf", RAW("a\nb\n"), {"a", "b"}},
                      SplitCase{"mixed_ends", RAW("a\rb\nc"), {"a", "b", "c"}},
                      SplitCase{"lf_cr_is_two_ends", RAW("a\n\rb"), {"a", "", "b"}},
                      SplitCase{"lf_cr_at_end", RAW("a\n\r"), {"a", ""}},
                      SplitCase{"empty_row_between", RAW("a\r\n\r\nb"), {"a", "", "b"}},
                      SplitCase{"cr_cr_lf", RAW("a\r\r\nb"), {"a", "", "b"}},
                      SplitCase{"only_line_end", RAW("\r\n"), {""}},
                      SplitCase{"only_line_ends", RAW("\n\n\r"), {"", "", ""}},
                      SplitCase{"nul_cuts_the_rest", RAW("a\r\nb\0c\r\nd"), {"a", "b"}},
                      SplitCase{"nul_first", RAW("\0a\r\nb"), {}},
                      SplitCase{"nul_between_cr_and_lf", RAW("a\r\0\nb"), {"a"}},
                      SplitCase{"blanks_kept", RAW(" 1+2= \r\n"), {" 1+2= "}},
                      SplitCase{
                          "gbk_bytes_kept", gbk("3×4=\r\n12÷3="), {gbk("3×4="), gbk("12÷3=")}}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty list gives no bytes, but one empty row gives a single CR LF, and every row, the last
// included, gets its own CR LF.
TEST(RowsJoin, JoinRowsEndsEveryRowWithCrLf) {
    EXPECT_EQ(joinRows({}), QByteArray());
    EXPECT_EQ(joinRows({""}), RAW("\r\n"));
    EXPECT_EQ(joinRows({"a", "", "b"}), RAW("a\r\n\r\nb\r\n"));
    EXPECT_EQ(joinRows({gbk("3×4="), "x"}), gbk("3×4=\r\nx\r\n"));
}

// "\r\r\n\n" reads as a lone CR, a CR LF and a lone LF, so it becomes three CR LF. Unlike
// joinRows, no final line end is added ("abc" stays "abc"), and a NUL still cuts the rest.
TEST(RowsNormalize, EveryLineEndBecomesCrLfAndNulCuts) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {RAW(""), RAW("")},
        {RAW("abc"), RAW("abc")},
        {RAW("a\nb"), RAW("a\r\nb")},
        {RAW("a\rb"), RAW("a\r\nb")},
        {RAW("a\r\nb\r\n"), RAW("a\r\nb\r\n")},
        {RAW("a\n\rb"), RAW("a\r\n\r\nb")},
        {RAW("\r\r\n\n"), RAW("\r\n\r\n\r\n")},
        {RAW("a\nb\0c\nd"), RAW("a\r\nb")},
        {RAW("a\r\0\n"), RAW("a\r\n")},
        {gbk("3×4=\n"), gbk("3×4=\r\n")},
    };
    // The input is streamed after a failure so the failing pair can be found.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(show(normalizeLineEnds(in)), show(out)) << show(in);
}

}  // namespace
}  // namespace numora::test
