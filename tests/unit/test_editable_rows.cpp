/*
 * Checks that two row containers split byte contents exactly as splitRows does and that the bytes
 * they would write equal joinRows of those rows. A long seeded run then holds EditableRows to a
 * plain QList through add, replace, remove and at, at indexes in and outside the list, including
 * the errors it must report. A last test shows which characters fitsInOneRow rejects.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/app_error.h"
#include "files/editable_rows.h"
#include "files/question_bank.h"
#include "test_support.h"

namespace numora::test {
namespace {

// The length is passed explicitly so embedded NULs stay in the array instead of ending it.
QByteArray raw(const char* s, size_t n) {
    return QByteArray(s, static_cast<qsizetype>(n));
}
// sizeof minus one drops the literal's terminating NUL; this holds only for string literals, not
// for pointers.
#define RAW(literal) raw(literal, sizeof(literal) - 1)

// Contents where a row's end is easy to get wrong when it is found from where the next row
// starts: every kind of line end, empty rows, a NUL, no final line end.
const QByteArray kContents[] = {
    RAW(""),
    RAW("x"),
    RAW("a\r\n\r\nb"),
    RAW("a\rb\nc"),
    RAW("a\n\r"),
    RAW("a\r\r\n"),
    RAW("\r\n\r\n"),
    RAW("\n\n\r"),
    RAW("\0abc"),
    RAW("a\r\n\0b\r"),
    RAW("a\n\rb\r"),
    RAW("ab\r\0\n"),
    RAW("1+1=\r\n2+2=\r\n"),
    RAW("\r"),
    RAW("a\r\nb\n\rc\r\r\nd"),
};

TEST(RowOffsets, RowsFromContentAreThoseOfSplitRows) {
    for (const QByteArray& content : kContents) {
        SCOPED_TRACE(content.toHex(' ').toStdString());
        RowList list;
        list.assignContent(content);
        EXPECT_EQ(list.rows(), splitRows(content));
        EditableRows editable;
        editable.setContent(content);
        EXPECT_EQ(editable.rows(), splitRows(content));
        // The written bytes are compared with joinRows of the split rows, not with the content
        // itself, so only the split has to survive a rewrite, not the original line-end bytes.
        EXPECT_EQ(editable.fileBytes(), joinRows(splitRows(content)));
    }
}

// The editor's rows against a plain list that does what the editor's list does at its edges,
// over a long run of operations at indexes in and around the list.
TEST(EditableRows, BehavesAsAPlainListThroughAnyEdits) {
    // A mix of line ends with an empty row, empty content, and one row with no line end.
    for (const QByteArray& content : {RAW("q0\r\nq1\nq2\rq3\r\n\r\nq5"), RAW(""), RAW("only")}) {
        SCOPED_TRACE(content.toHex(' ').toStdString());
        EditableRows rows;
        rows.setContent(content);
        Rows expected = splitRows(content);
        // A fixed seed makes every run take the same steps, so a failing step can be reproduced.
        std::mt19937 random(12345);
        for (int step = 0; step < 3000; ++step) {
            const qsizetype size = expected.size();
            // The index runs from -2 to size + 1, two places before the start and two past the
            // end; -1 and size are the cases replace turns into an append.
            const qsizetype i = std::uniform_int_distribution<qsizetype>(-2, size + 1)(random);
            const QByteArray text = "t" + QByteArray::number(step);
            // Op 0–2 adds, 3–5 replaces, 6–8 removes, 9 reads, so adds and removes roughly
            // balance.
            const int op = std::uniform_int_distribution<int>(0, 9)(random);
            SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " at " +
                         std::to_string(i));
            if (op <= 2) {
                rows.add(text);
                expected.append(text);
            } else if (op <= 5) {
                const QString error = errorOf([&] { rows.replace(i, text); });
                if (i >= 0 && i < size) {
                    expected[i] = text;
                } else if (i == size || i == -1) {
                    expected.append(text);
                } else {
                    ASSERT_EQ(error, QStringLiteral("Unable to insert a line"));
                    // Nothing changed, so this step's count and full checks are skipped.
                    continue;
                }
                ASSERT_EQ(error, QStringLiteral("<no error>"));
            } else if (op <= 8) {
                // An out-of-range remove reports nothing and changes nothing, as the model's guard
                // shows.
                rows.remove(i);
                if (i >= 0 && i < size) expected.removeAt(i);
            } else {
                const QString error = errorOf([&] { rows.at(i); });
                if (i < 0 || i >= size)
                    ASSERT_EQ(error, QStringLiteral("List index out of bounds (%1)").arg(i));
                else
                    ASSERT_EQ(rows.at(i), expected[i]);
            }
            ASSERT_EQ(rows.count(), expected.size());
            // The whole list is compared every 50 steps; the count is checked on each one.
            if (step % 50 == 0) ASSERT_EQ(rows.rows(), expected);
        }
        EXPECT_EQ(rows.rows(), expected);
        EXPECT_EQ(rows.fileBytes(), joinRows(expected));
    }
}

TEST(EditableRows, OnlyLineBreaksCarriageReturnsAndNulsDoNotFitInARow) {
    // An empty string, spaces, a tab and a non-ASCII sign all fit in one row.
    EXPECT_TRUE(fitsInOneRow(QString()));
    EXPECT_TRUE(fitsInOneRow(QStringLiteral(" 3×4=\t")));
    for (const QString& text : {QStringLiteral("a\nb"), QStringLiteral("a\r"),
                                QStringLiteral("\r\n"), QStringLiteral("a") + QChar(0)}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(fitsInOneRow(text));
    }
}

}  // namespace
}  // namespace numora::test
