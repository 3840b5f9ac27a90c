/*
 * Checks the record reader at four levels. parseRecordName turns a file name into a date and a run
 * number, and parseRecordLine reads one answer row back from the bytes recordLine writes.
 * parseRecord gathers a whole file into answer lines, an optional summary and a flag for rows of
 * another form, while listRecordFiles and readRecord find and read records in a folder on disk.
 * The folder tests share the RecordFolder fixture, which writes files under a TempBase and
 * flattens listings into "folder/name" strings. Inputs are built as GBK with gbk(), so they match
 * the bytes the program itself writes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "files/record_reader.h"
#include "record_fixtures.h"
#include "test_support.h"

namespace numora {
namespace {

using test::Answer;
using test::gbk;
using test::TempBase;

// A case should parse exactly when its date is valid, so each rejected name only needs an empty
// QDate. For example, "2024-12-31-第10次.xl" must give 2024-12-31 and number 10, while
// "2003-2-30-第1次.xl" is refused because February 30 does not exist.
TEST(RecordName, OnlyNamesAsTheProgramWritesThem) {
    struct Case {
        const char* name;
        QDate date;  // invalid: not a record name
        int number;
    };
    const Case cases[] = {
        {"2003-5-12-第3次.xl", QDate(2003, 5, 12), 3},
        {"2024-12-31-第10次.xl", QDate(2024, 12, 31), 10},
        {"2003-05-12-第1次.xl", {}, 0},  // leading zero in the month
        {"2003-5-12-第01次.xl", {}, 0},  // leading zero in n
        {"2003-5-12-第0次.xl", {}, 0},   // n starts at 1
        {"2003-2-30-第1次.xl", {}, 0},   // no such day
        {"2003-5-12-第1次.xl~", {}, 0},  // an editor's backup
        {"2003-5-12-第1次.XL", {}, 0},   // the program writes ".xl"
        {"成绩汇总.csv", {}, 0},
        {"2003-5-12-第1次.xl.tmp", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseRecordName(QString::fromUtf8(c.name));
        // ASSERT rather than EXPECT ends the test before parsed is dereferenced when acceptance
        // disagrees with the case.
        ASSERT_EQ(parsed.has_value(), c.date.isValid());
        if (!parsed) continue;
        EXPECT_EQ(parsed->date, c.date);
        EXPECT_EQ(parsed->number, c.number);
    }
}

// Each case round-trips through recordLine and parseRecordLine. The piece read back is the
// question bytes followed by the typed value in the drill's number text, so 0.00005 comes back as
// "5E-5" and -3 as "-3", and an empty question leaves just "7".
TEST(RecordLineReading, ReadsBackWhatTheDrillWrites) {
    struct Case {
        const char* question;
        long double typed;
        bool right;
        const char* piece;
    };
    const Case cases[] = {
        {"3×5=", 15, true, "3×5=15"},
        {"一共12×3=", 35, false, "一共12×3=35"},
        {"1-4=", -3, true, "1-4=-3"},
        {"0.5×5=", 2.5L, true, "0.5×5=2.5"},
        {"1÷20000=", 0.00005L, true, "1÷20000=5E-5"},
        {"", 7, false, "7"},  // an empty question row still gives a line
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // The pre-increment numbers the rows 1 to 6, so each case checks a different row number.
        const QByteArray row = recordLine(++n, gbk(c.question), c.typed, c.right);
        const auto line = parseRecordLine(row);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->number, n);
        EXPECT_EQ(line->piece, gbk(c.piece));
        EXPECT_EQ(line->right, c.right);
    }
}

// Every row here must be refused, which pins the accepted form tightly: no leading blank, a number
// after 第 without a leading zero, the exact separator width of the drill's own lines, a non-empty
// piece, and a mark that ends the row. The start line is refused too.
TEST(RecordLineReading, OtherRowsAreNoRecordLines) {
    const char* rows[] = {
        "第0题    题目999999999999    ×",  // the start line
        "训练时间为：60秒",
        "完成题数为：3道",
        "第1题   3×5=15    √",    // three blanks
        "第1题    3×5=15   √",    // three blanks before the mark
        "第1题    3×5=15    ",    // no mark
        "第1题    3×5=15    √ ",  // something after the mark
        "第题    3×5=15    √",    // no number
        "第01题    3×5=15    √",  // leading zero
        "第1x题    3×5=15    √",
        "第1题        √",  // nothing between
        " 第1题    3×5=15    √",
        "",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(parseRecordLine(gbk(row)).has_value());
    }
}

TEST(RecordContent, SummaryOfEachModeAndRecordsCutShort) {
    const QList<Answer> three = {{"1+1=", 2, true}, {"2+2=", 5, false}, {"3+3=", 6, true}};
    const QByteArray timed = test::timedRecord(three, "60");
    const QByteArray counted = test::countRecord(three, 42, "10");

    RecordContent r = parseRecord(timed);
    ASSERT_EQ(r.lines.size(), 3);
    EXPECT_EQ(r.lines[1].piece, gbk("2+2=5"));
    EXPECT_FALSE(r.lines[1].right);
    ASSERT_TRUE(r.summary.has_value());
    EXPECT_EQ(r.summary->mode, RecordMode::Timed);
    EXPECT_EQ(r.summary->amountText, "60");
    // Two of the three answers are right, so correct is 2. second holds the middle summary value:
    // the three questions done in timed mode, and the 42 passed to countRecord in fixed-count
    // mode. amountText keeps the mode's setting ("60" or "10") as text.
    EXPECT_EQ(r.summary->second, 3);
    EXPECT_EQ(r.summary->correct, 2);

    r = parseRecord(counted);
    ASSERT_TRUE(r.summary.has_value());
    EXPECT_EQ(r.summary->mode, RecordMode::FixedCount);
    EXPECT_EQ(r.summary->amountText, "10");
    EXPECT_EQ(r.summary->second, 42);
    EXPECT_EQ(r.linesBeforeSummary, 3);

    // Shortened in the summary: the lines stay, the summary is gone.
    r = parseRecord(counted.left(counted.size() - 10));
    // Dropping the last 10 bytes breaks only the final summary row, so the whole summary is
    // rejected but the three finished answer lines are still returned.
    EXPECT_EQ(r.lines.size(), 3);
    EXPECT_FALSE(r.summary.has_value());

    // A line cut in half is no line, whether the cut is known or not.
    const QByteArray half = joinRows(test::answerLines(three)).chopped(5);
    // chopped(5) removes the end of the third answer row, so that half row fails to parse and only
    // 2 lines remain.
    EXPECT_EQ(parseRecord(half).lines.size(), 2);
    // With true the input is treated as cut short, and the final row still does not become a third
    // line after more bytes are added to it.
    EXPECT_EQ(parseRecord(half + "    \xA1\xCC", true).lines.size(), 2);

    // Blank rows after the summary do not hide it; other rows after it do.
    EXPECT_TRUE(parseRecord(timed + "\r\n\r\n").summary.has_value());
    // A non-blank row after the summary means it was not the end of the file, so the summary is
    // dropped.
    EXPECT_FALSE(parseRecord(timed + gbk("备注\r\n")).summary.has_value());

    // Rows of another form and bytes that are not GBK are passed over, as is all after a NUL.
    const QByteArray mixed = gbk("备注：第二天\r\n") + "\xFF\xFE\x80\r\n" +
                             recordLine(1, "\xFF\x80=", 3, false) + "\r\n" + timed +
                             QByteArray("\0", 1) + timed;
    // The input holds a note row, a row of non-GBK bytes, one record line with such bytes in its
    // question, the timed record, a NUL, and a second copy. That gives 1 + 3 = 4 lines, and the
    // copy after the NUL adds none. The piece keeps the raw bytes, with the typed 3 appended as
    // "3".
    r = parseRecord(mixed);
    ASSERT_EQ(r.lines.size(), 4);
    EXPECT_EQ(r.lines[0].piece, QByteArray("\xFF\x80=3"));
    EXPECT_TRUE(r.summary.has_value());
    EXPECT_EQ(r.linesBeforeSummary, 4);
    // otherRows is set by the note row and the non-GBK row.
    EXPECT_TRUE(r.otherRows);
}

// otherRows stays false only for the layout the drill writes: answer lines, then one summary, with
// blank rows allowed after it. A summary with no lines still fits that layout.
TEST(RecordContent, RowsOfAnotherFormAreTold) {
    const QList<Answer> two = {{"1+1=", 2, true}, {"2+2=", 5, false}};
    const Rows lines = test::answerLines(two);
    const Rows summary = timedSummary("60", 2, 1);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool otherRows;
    };
    const Case cases[] = {
        {"as the drill writes it", joinRows(lines + summary), false},
        {"fixed count", test::countRecord(two, 42, "2"), false},
        {"blank rows at the end", joinRows(lines + summary) + "\r\n\r\n", false},
        {"nothing answered", joinRows(summary), false},
        {"a word first", joinRows(Rows{"hello"} + lines + summary), true},
        {"a blank row between the lines", joinRows(Rows{lines[0], "", lines[1]} + summary), true},
        {"the start line", joinRows(Rows{gbk("第0题    题目999999999999    ×")} + lines + summary),
         true},
        {"a row after the summary", joinRows(lines + summary + Rows{"hello"}), true},
        {"a summary line twice", joinRows(Rows{summary[0]} + lines + summary), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRecord(c.bytes).otherRows, c.otherRows);
    }
}

// The same record as GBK and as UTF-8, with and without a byte order mark, must read alike. Pieces
// are converted back into GBK bytes, so they compare equal to the bank's rows. summary->second is
// 2 because two questions were done.
TEST(RecordContent, Utf8RecordIsReadAsTheViewerShowsIt) {
    const QList<Answer> two = {{"3×5=", 15, true}, {"8÷2=", 5, false}};
    const QByteArray asGbk = test::timedRecord(two, "60");
    const QByteArray asUtf8 = fromGbk(asGbk).toUtf8();
    const RecordContent fromGbkFile = parseRecord(asGbk);
    for (const QByteArray& bytes : {asUtf8, QByteArray("\xEF\xBB\xBF") + asUtf8}) {
        const RecordContent r = parseRecord(bytes);
        ASSERT_EQ(r.lines.size(), 2);
        // The pieces are the bank's GBK bytes, so the review finds the questions.
        EXPECT_EQ(r.lines[0].piece, gbk("3×5=15"));
        EXPECT_EQ(r.lines[1].piece, fromGbkFile.lines[1].piece);
        ASSERT_TRUE(r.summary.has_value());
        EXPECT_EQ(r.summary->second, 2);
        EXPECT_FALSE(r.otherRows);
    }
    // Read up to the limit inside a character: the cut row goes, the rest stays UTF-8.
    const QByteArray cut = joinRows(test::answerLines(two));
    // The two appended bytes start a character that never ends. With true passed, the incomplete
    // row is dropped, and the earlier rows are still decoded as UTF-8 instead of being flagged as
    // rows of another form.
    const QByteArray cutUtf8 = fromGbk(cut).toUtf8() + QByteArray("\xE7\xAC");
    const RecordContent r = parseRecord(cutUtf8, true);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0].piece, gbk("3×5=15"));
    EXPECT_FALSE(r.otherRows);
}

// Each text must yield no summary. A valid summary needs all three rows in the mode's order, one
// mode throughout, and whole non-negative digit strings without leading zeros.
TEST(RecordContent, SummaryValuesMustBeCounts) {
    const char* broken[] = {
        "训练时间为：60秒\r\n完成题数为：3道\r\n",                       // two lines
        "训练时间为：60秒\r\n完成题数为：-3道\r\n正确题数为：2道\r\n",   // negative
        "训练时间为：60秒\r\n完成题数为：三道\r\n正确题数为：2道\r\n",   // not digits
        "训练时间为：60秒\r\n完成时间为：3秒\r\n正确题数为：2道\r\n",    // mixed modes
        "训练题数为：10道\r\n完成时间为：3.5秒\r\n正确题数为：2道\r\n",  // not whole
        "训练题数为：10道\r\n正确题数为：2道\r\n完成时间为：3秒\r\n",    // out of order
        "训练时间为：60秒\r\n完成题数为：03道\r\n正确题数为：2道\r\n",   // leading zero
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseRecord(gbk(text)).summary.has_value());
    }
}

class RecordFolder : public ::testing::Test {
  protected:
    // An empty bytes argument stands for a default one-answer timed record, so no record file is
    // written empty.
    void record(const QString& relative, const QByteArray& bytes = {}) {
        base.write(relative, bytes.isEmpty() ? test::timedRecord({{"1+1=", 2, true}}) : bytes);
    }
    // Files in the listed folder itself have an empty folder and appear as the bare name; the
    // others appear as "folder/name". Names are shown without ".xl".
    QStringList listed(const QString& folder, bool recursive) {
        QStringList out;
        for (const RecordFile& f : listRecordFiles(base.file(folder), recursive))
            out << (f.folder.isEmpty() ? f.name : f.folder + "/" + f.name);
        return out;
    }
    TempBase base;
};

// Only regular files with exact record names are listed. The leading-zero name, notes.txt, the
// folder and the pipe named like records, and the file in subfolder a are all left out. Numbers
// compare as numbers, not text, so 9-30 number 2 precedes 9-30 number 10, which precedes 10-1.
TEST_F(RecordFolder, OrderedByDateThenNumberAndOnlyRecordFiles) {
    for (const char* name : {"2003-10-1-第1次.xl", "2003-9-30-第10次.xl", "2003-9-30-第2次.xl",
                             "2004-1-1-第1次.xl", "2003-09-30-第1次.xl", "notes.txt"})
        record(QStringLiteral("job/") + QString::fromUtf8(name));
    base.mkdir(QString::fromUtf8("job/2003-1-1-第1次.xl"));  // a folder
    const QByteArray fifo =
        QFile::encodeName(base.file(QString::fromUtf8("job/2003-1-2-第1次.xl")));
    // mkfifo makes a pipe with no writer, which a blocking open for reading would wait on.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    record(QString::fromUtf8("job/a/2003-1-3-第1次.xl"));  // a subfolder

    EXPECT_EQ(listed("job", false), QStringList({"2003-9-30-第2次", "2003-9-30-第10次",
                                                 "2003-10-1-第1次", "2004-1-1-第1次"}));
    const QList<RecordFile> files = listRecordFiles(base.file("job"));
    // path is the full path including ".xl", while date and number come from parsing the name.
    EXPECT_EQ(files[0].path, base.file(QString::fromUtf8("job/2003-9-30-第2次.xl")));
    EXPECT_EQ(files[0].date, QDate(2003, 9, 30));
    EXPECT_EQ(files[0].number, 2);
    // A pipe named like a record must not be waited on.
    EXPECT_FALSE(readRecord(base.file(QString::fromUtf8("job/2003-1-2-第1次.xl"))).has_value());
    // A folder named like a record and a missing file both give no content, without raising an
    // error.
    EXPECT_FALSE(readRecord(base.file(QString::fromUtf8("job/2003-1-1-第1次.xl"))).has_value());
    EXPECT_FALSE(readRecord(base.file(QString::fromUtf8("job/2003-1-9-第1次.xl"))).has_value());
}

// The top folder's file comes first, then each subfolder's files together, with a's own subfolder
// x directly after a. Plain string order would put "a-b/" before "a/", since '-' sorts before '/'.
// Inside a, number 2 of 2001 precedes 2002 by date.
TEST_F(RecordFolder, RecursiveKeepsEachFolderTogether) {
    for (const char* name :
         {"job/b/2001-1-1-第1次.xl", "job/a-b/2001-1-1-第1次.xl", "job/a/x/2001-1-1-第1次.xl",
          "job/a/2002-1-1-第1次.xl", "job/a/2001-1-1-第2次.xl", "job/2009-1-1-第1次.xl"})
        record(QString::fromUtf8(name));
    EXPECT_EQ(listed("job", true),
              QStringList({"2009-1-1-第1次", "a/2001-1-1-第2次", "a/2002-1-1-第1次",
                           "a/x/2001-1-1-第1次", "a-b/2001-1-1-第1次", "b/2001-1-1-第1次"}));
    // A folder that does not exist yields an empty list in either mode.
    EXPECT_TRUE(listed("missing", true).isEmpty());
    EXPECT_TRUE(listed("missing", false).isEmpty());
}

// Names the way a folder copied from a GBK system holds them: bytes that are not UTF-8.
TEST_F(RecordFolder, NamesThatAreNotUtf8AreListedAndRead) {
    // Native byte paths and POSIX calls are used because the GBK names are not valid UTF-8.
    const QByteArray job = QFile::encodeName(base.file("job"));
    const QByteArray folder = job + '/' + gbk("三班");
    const QByteArray name = gbk("2003-5-12-第1次.xl");
    ASSERT_EQ(::mkdir(job.constData(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray record = test::timedRecord({{"1+1=", 2, true}}, "60");
    for (const QByteArray& path : {folder + '/' + name, job + '/' + name}) {
        QFile file;
        // O_EXCL makes the open fail if the name already exists, so each file is freshly created.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // AutoCloseHandle hands the descriptor to QFile, which closes it when file leaves scope at
        // the end of each iteration.
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        ASSERT_EQ(file.write(record), record.size());
    }
    const QString shown = QString::fromUtf8("2003-5-12-第1次");

    // Names are shown decoded from GBK, with the top folder's record first.
    EXPECT_EQ(listed("job", true), QStringList({shown, QString::fromUtf8("三班/") + shown}));
    const QList<RecordFile> files = listRecordFiles(base.file("job"), true);
    ASSERT_EQ(files.size(), 2);
    // nativePath keeps the exact on-disk bytes, while path holds the decoded Unicode form.
    EXPECT_EQ(files[1].nativePath, folder + '/' + name);
    EXPECT_EQ(files[1].path, base.file(QString::fromUtf8("job/三班/") + shown + ".xl"));
    for (const RecordFile& file : files) {
        SCOPED_TRACE(file.path.toStdString());
        // This overload reads through nativePath: changing only nativePath to the pipe below makes
        // the read fail.
        const std::optional<RecordContent> r = readRecord(file);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->summary.has_value());
        EXPECT_EQ(r->lines.size(), 1);
    }
    // A pipe at such a name is refused as at any other, without waiting.
    const QByteArray fifo = folder + '/' + gbk("2003-5-13-第1次.xl");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    RecordFile pipe = files[1];
    pipe.nativePath = fifo;
    EXPECT_FALSE(readRecord(pipe).has_value());
}

// Builds a record longer than kRecordReadLimit plus one line, with the summary past the limit, and
// expects reading to stop at whole lines within the limit.
TEST_F(RecordFolder, HugeRecordIsReadUpToTheLimitInWholeLines) {
    const QByteArray line = recordLine(1, gbk("3×5="), 15, false) + "\r\n";
    QByteArray bytes;
    bytes.reserve(kRecordReadLimit + 4 * line.size());
    while (bytes.size() <= kRecordReadLimit + line.size()) bytes += line;
    bytes += joinRows(timedSummary("60", 1, 0));
    record(QString::fromUtf8("job/2003-1-1-第1次.xl"), bytes);

    const auto r = readRecord(base.file(QString::fromUtf8("job/2003-1-1-第1次.xl")));
    ASSERT_TRUE(r.has_value());
    // Only complete lines within the limit count, hence the integer division. A limit of 100 bytes
    // with 30-byte lines would give 3 lines, because the fourth crosses the limit. The summary
    // lies past the limit, so it is absent.
    EXPECT_EQ(r->lines.size(), kRecordReadLimit / line.size());
    EXPECT_FALSE(r->summary.has_value());
}

}  // namespace
}  // namespace numora
