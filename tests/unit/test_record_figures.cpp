/*
 * Checks the figures drawn from saved drill records and the two views built on them. Fixture-made
 * records pass through parseRecord and recordFigures, which give no figures when the summary is
 * cut short, malformed or self-contradictory. chartPoints lists the readable records directly
 * inside one folder. classTableCsv gives one CSV row for each readable record in a folder and its
 * subfolders, and exportClassTable writes that table to a file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "record_fixtures.h"
#include "test_support.h"
#include "tools/record_figures.h"

namespace numora {
namespace {

using test::Answer;
using test::gbk;
using test::TempBase;

// Three answers with the second one wrong, so every full record of them counts 3 answered and 2
// right.
const QList<Answer> kThree = {{"1+1=", 2, true}, {"2+2=", 5, false}, {"3+3=", 6, true}};

// A timed record's seconds are its amount, as the cases with 60 and 600 show. A fixed-count record
// carries its own time, 42 or 20 here, separate from its amount.
TEST(RecordFigures, FromTheSummaryOfEachKindOfRecord) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool hasFigures;
        RecordMode mode;
        qint64 answered, right, seconds;
    };
    const QByteArray timed = test::timedRecord(kThree, "60");
    const QByteArray counted = test::countRecord(kThree, 42, "3");
    // A leading blank in the timed amount is accepted. A letter in it, more right than answered, a
    // foreign first line or a cut-off end each leave no figures, and re-encoding the record as
    // UTF-8 changes nothing.
    const Case cases[] = {
        {"timed", timed, true, RecordMode::Timed, 3, 2, 60},
        // Ended early after one question: the record keeps only the amount as its time.
        {"timed, ended early", test::timedRecord({{"1+1=", 2, true}}, "600"), true,
         RecordMode::Timed, 1, 1, 600},
        {"timed, nothing answered", test::timedRecord({}, "30"), true, RecordMode::Timed, 0, 0, 30},
        {"timed, amount with a blank", test::timedRecord(kThree, " 60"), true, RecordMode::Timed, 3,
         2, 60},
        {"fixed count", counted, true, RecordMode::FixedCount, 3, 2, 42},
        {"fixed count, ended early", test::countRecord(kThree, 20, "10"), true,
         RecordMode::FixedCount, 3, 2, 20},
        {"fixed count, no time", test::countRecord({}, 0, "10"), true, RecordMode::FixedCount, 0, 0,
         0},
        {"shortened", timed.left(timed.size() - 4), false, {}, 0, 0, 0},
        {"only record lines", joinRows(test::answerLines(kThree)), false, {}, 0, 0, 0},
        {"timed amount is no number", test::timedRecord(kThree, "6o"), false, {}, 0, 0, 0},
        {"more right than answered", joinRows(timedSummary("60", 1, 2)), false, {}, 0, 0, 0},
        {"a line of another form", "hello\r\n" + timed, false, {}, 0, 0, 0},
        {"re-saved as UTF-8", fromGbk(counted).toUtf8(), true, RecordMode::FixedCount, 3, 2, 42},
        {"empty", QByteArray(), false, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = recordFigures(parseRecord(c.bytes));
        // ASSERT ends the whole test at the first case with the wrong outcome. The continue only
        // skips the field checks for a record that rightly gave none.
        ASSERT_EQ(f.has_value(), c.hasFigures);
        if (!f) continue;
        EXPECT_EQ(f->mode, c.mode);
        EXPECT_EQ(f->answered, c.answered);
        EXPECT_EQ(f->right, c.right);
        EXPECT_EQ(f->seconds, c.seconds);
    }
}

TEST(RecordFigures, RatesAndOneDecimal) {
    RecordFigures f;
    f.answered = 3;
    f.right = 2;
    f.seconds = 42;
    // Worked numbers: 2 right out of 3 is 2×100/3 ≈ 66.67 percent, and 3 answers in 42 seconds is
    // 3×60/42 ≈ 4.29 a minute.
    EXPECT_DOUBLE_EQ(*f.percentRight(), 200.0 / 3);
    EXPECT_DOUBLE_EQ(*f.perMinute(), 180.0 / 42);
    f.answered = f.right = f.seconds = 0;
    // Zero answered and zero seconds give empty optionals instead of a division by zero.
    EXPECT_FALSE(f.percentRight().has_value());
    EXPECT_FALSE(f.perMinute().has_value());

    struct Case {
        qint64 num, den, scale;
        const char* text;
    };
    // oneDecimal gives num×scale/den with one decimal. For example, 3×60/42 = 4.29 gives 4.3, and
    // 1×100/16 = 6.25 gives 6.3, so a half rounds up. Whole results keep their .0.
    const Case cases[] = {
        {2, 3, 100, "66.7"}, {1, 8, 100, "12.5"}, {1, 3, 100, "33.3"}, {3, 3, 100, "100.0"},
        {0, 5, 100, "0.0"},  {1, 16, 100, "6.3"}, {3, 42, 60, "4.3"},  {100, 1, 60, "6000.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(oneDecimal(c.num, c.den, c.scale), c.text) << c.text;
}

// Only records directly in the folder count, so job/a is passed over. The shortened record and the
// one with an added line are left out.
TEST(ChartPoints, RecordsOfTheFolderInNameOrder) {
    TempBase base;
    base.write(QString::fromUtf8("job/2003-5-12-第10次.xl"), test::countRecord(kThree, 30, "3"));
    base.write(QString::fromUtf8("job/2003-5-12-第2次.xl"), test::timedRecord(kThree, "60"));
    base.write(QString::fromUtf8("job/2003-4-30-第1次.xl"),
               joinRows(test::answerLines(kThree)));  // shortened: left out
    base.write(QString::fromUtf8("job/a/2003-1-1-第1次.xl"), test::timedRecord(kThree, "60"));
    base.write(QString::fromUtf8("job/2003-5-1-第1次.xl"),
               test::timedRecord(kThree, "60") + gbk("老师看过\r\n"));  // another form: left out

    const QList<ChartPoint> points = chartPoints(base.file("job"));
    ASSERT_EQ(points.size(), 2);
    // Within one day the record number sorts as a number, so 第2次 comes before 第10次.
    EXPECT_EQ(points[0].name, QString::fromUtf8("2003-5-12-第2次"));
    EXPECT_EQ(points[0].date, QDate(2003, 5, 12));
    EXPECT_EQ(points[0].number, 2);
    EXPECT_EQ(points[0].figures.seconds, 60);
    EXPECT_EQ(points[1].name, QString::fromUtf8("2003-5-12-第10次"));
    // 3 answered in 30 seconds is 3×60/30 = 6 a minute.
    EXPECT_DOUBLE_EQ(*points[1].figures.perMinute(), 6.0);
    EXPECT_TRUE(points[1].isSameFile(base.file(QString::fromUtf8("job/./2003-5-12-第10次.xl"))));
    EXPECT_FALSE(points[1].isSameFile(base.file(QString::fromUtf8("job/2003-5-12-第2次.xl"))));
    EXPECT_TRUE(chartPoints(base.file("missing")).isEmpty());
}

// The job folder's own records come first, with an empty folder cell, followed by subfolders in
// byte order, with a before a/x. Dates sort as dates, so 9-30 comes before 10-1. An empty rate
// cell means its divisor was zero. The record cut to 20 bytes gives no row.
TEST(ClassTable, HeaderRowsQuotingAndOrderAcrossSubfolders) {
    TempBase base;
    base.write(QString::fromUtf8("job/b/2003-5-12-第1次.xl"), test::timedRecord(kThree, "60"));
    // A folder name that holds a comma and quotes is written quoted, with each quote doubled.
    base.write(QString::fromUtf8("job/3,1\"班\"/2003-5-12-第1次.xl"),
               test::countRecord(kThree, 0, "3"));
    base.write(QString::fromUtf8("job/a/x/2003-5-12-第1次.xl"), test::timedRecord({}, "30"));
    base.write(QString::fromUtf8("job/a/2003-5-12-第10次.xl"), test::countRecord(kThree, 42, "3"));
    base.write(QString::fromUtf8("job/a/2003-5-12-第2次.xl"), test::timedRecord(kThree, "6,0"));
    base.write(QString::fromUtf8("job/2003-10-1-第1次.xl"), test::timedRecord(kThree, "60"));
    base.write(QString::fromUtf8("job/2003-9-30-第1次.xl"), test::timedRecord({}, "60").left(20));
    base.write(QString::fromUtf8("job/2003-9-30-第2次.xl"), test::countRecord(kThree, 90, "3"));

    const QByteArray header = QByteArray("\xEF\xBB\xBF") +
                              "文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,"
                              "每分钟题数\r\n";
    // a/第2次 is left out: "6,0" is no whole number of seconds.
    const QByteArray expected =
        header +
        ",2003-9-30-第2次,2003-09-30,定量,3,3,2,66.7,90,2.0\r\n"
        ",2003-10-1-第1次,2003-10-01,定时,60,3,2,66.7,60,3.0\r\n"
        "\"3,1\"\"班\"\"\",2003-5-12-第1次,2003-05-12,定量,3,3,2,66.7,0,\r\n"
        "a,2003-5-12-第10次,2003-05-12,定量,3,3,2,66.7,42,4.3\r\n"
        "a/x,2003-5-12-第1次,2003-05-12,定时,30,0,0,,30,0.0\r\n"
        "b,2003-5-12-第1次,2003-05-12,定时,60,3,2,66.7,60,3.0\r\n";
    const QByteArray csv = classTableCsv(base.file("job"));
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // The text comparison prints a readable difference on failure, and the byte comparison also
    // holds the BOM and the exact bytes.
    EXPECT_EQ(QString::fromUtf8(csv), QString::fromUtf8(expected));
    EXPECT_EQ(csv, expected);

    // A job folder with no records still gives the header row.
    TempBase empty;
    // The job folder here was never created, and the header row still comes out alone.
    EXPECT_EQ(classTableCsv(empty.file("job")), header);
}

// A cell whose first character is =, +, -, @, tab or carriage return gets a leading apostrophe and
// is quoted. A = further in, as in a=b, is left alone. Folder rows follow the byte order of their
// first characters.
TEST(ClassTable, TextThatStartsLikeAFormulaStaysText) {
    TempBase base;
    const char* folders[] = {"=cmd|' /C calc'!A0", "+1", "-2", "@SUM(A1)", "\tx", "\rx", "a=b"};
    for (const char* folder : folders)
        base.write(QStringLiteral("job/") + QString::fromUtf8(folder) +
                       QString::fromUtf8("/2003-5-12-第1次.xl"),
                   test::countRecord(kThree, 30, "3"));
    // A fixed-count amount is written back as text, so an amount that is not a number still gives
    // a row.
    base.write(QString::fromUtf8("job/2003-5-12-第1次.xl"), test::countRecord(kThree, 30, "=1+1"));
    base.write(QString::fromUtf8("job/2003-5-12-第2次.xl"), test::countRecord(kThree, 30, "-3"));
    base.write(QString::fromUtf8("job/2003-5-12-第3次.xl"), test::countRecord({}, 0, "@A1,2"));

    const QByteArray rest = ",2003-5-12-第1次,2003-05-12,定量,3,3,2,66.7,30,6.0\r\n";
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                "文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,"
                                "每分钟题数\r\n"
                                ",2003-5-12-第1次,2003-05-12,定量,\"'=1+1\",3,2,66.7,30,6.0\r\n"
                                ",2003-5-12-第2次,2003-05-12,定量,\"'-3\",3,2,66.7,30,6.0\r\n"
                                ",2003-5-12-第3次,2003-05-12,定量,\"'@A1,2\",0,0,,0,\r\n"
                                "\"'\tx\"" +
                                rest + "\"'\rx\"" + rest + "\"'+1\"" + rest + "\"'-2\"" + rest +
                                "\"'=cmd|' /C calc'!A0\"" + rest + "\"'@SUM(A1)\"" + rest + "a=b" +
                                rest;
    EXPECT_EQ(QString::fromUtf8(classTableCsv(base.file("job"))), QString::fromUtf8(expected));
}

// A teacher's copy of a pupil's folder from a GBK system, and a record an editor re-saved.
TEST(ClassTable, FoldersNamedInGbkAndRecordsInUtf8AreCounted) {
    TempBase base;
    base.write(QString::fromUtf8("job/2003-5-12-第1次.xl"),
               fromGbk(test::timedRecord(kThree, "60")).toUtf8());
    // Raw mkdir and open put GBK bytes on disk as the folder and file names, instead of whatever
    // encodeName would make of the text.
    const QByteArray folder = QFile::encodeName(base.file("job")) + '/' + gbk("三班");
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray record = test::countRecord(kThree, 42, "3");
    const int fd = ::open((folder + '/' + gbk("2003-5-12-第1次.xl")).constData(),
                          O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, record.constData(), size_t(record.size())), record.size());
    ::close(fd);

    const QByteArray csv = classTableCsv(base.file("job"));
    EXPECT_TRUE(
        csv.endsWith(",2003-5-12-第1次,2003-05-12,定时,60,3,2,66.7,60,3.0\r\n"
                     "三班,2003-5-12-第1次,2003-05-12,定量,3,3,2,66.7,42,4.3\r\n"))
        << csv.toStdString();
    // The chart counts only the record directly in job, not the one in the GBK-named subfolder.
    EXPECT_EQ(chartPoints(base.file("job")).size(), 1);
}

TEST(ClassTable, ExportReplacesWholeOrFailsWithoutAFile) {
    TempBase base;
    base.write(QString::fromUtf8("job/2003-5-12-第1次.xl"), test::timedRecord(kThree, "60"));
    const QString target = base.file(QString::fromUtf8("job/成绩汇总.csv"));
    base.write(QString::fromUtf8("job/成绩汇总.csv"), QByteArray(100000, 'x'));
    // The 100000-byte file is replaced whole, so no tail of x's survives after the shorter table,
    // and the .csv lying among the records adds no row.
    exportClassTable(base.file("job"), target);
    EXPECT_EQ(base.read(QString::fromUtf8("job/成绩汇总.csv")), classTableCsv(base.file("job")));

    const QString nowhere = base.file(QString::fromUtf8("missing/成绩汇总.csv"));
    // When there is no folder to write into, the export fails with the target's name and creates
    // neither the folder nor the file.
    EXPECT_EQ(test::errorOf([&] { exportClassTable(base.file("job"), nowhere); }),
              "Cannot create file " + nowhere);
    EXPECT_FALSE(base.exists("missing"));
}

}  // namespace
}  // namespace numora
