/*
 * Checks the training record: its fixed GBK characters, date text without leading zeros, the
 * choice of a record's number in the job folder, and saving that never replaces or writes through
 * what sits at a name. It also checks answer lines byte for byte and the summary rows of timed and
 * fixed-count drills. chooseRecordPath picks the lowest number with no regular file, while
 * freeRecordPath and saveRecordFile only move upward from the number chosen. Expected bytes are
 * built from hard-coded GBK constants, which one test checks against the test encoder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <thread>
#include <vector>

#include "base/app_error.h"
#include "files/training_record.h"
#include "test_support.h"

namespace numora {
namespace {

using test::TempBase;

// GBK codes of the record's fixed characters.
const QByteArray kDi("\xB5\xDA");      // 第
const QByteArray kTi("\xCC\xE2");      // 题
const QByteArray kMu("\xC4\xBF");      // 目
const QByteArray kRight("\xA1\xCC");   // √
const QByteArray kWrong("\xA1\xC1");   // ×
// Holds the same two bytes as kWrong; the names only tell a question's multiplication sign from
// the mark of a wrong answer.
const QByteArray kTimes("\xA1\xC1");   // × inside a question
const QByteArray kSecond("\xC3\xEB");  // 秒
const QByteArray kDao("\xB5\xC0");     // 道
const QByteArray kColon("\xA3\xBA");   // ：
const QByteArray kXun("\xD1\xB5");     // 训
const QByteArray kLian("\xC1\xB7");    // 练
const QByteArray kShi("\xCA\xB1");     // 时
const QByteArray kJian("\xBC\xE4");    // 间
const QByteArray kWei("\xCE\xAA");     // 为
const QByteArray kWan("\xCD\xEA");     // 完
const QByteArray kCheng("\xB3\xC9");   // 成
const QByteArray kShu("\xCA\xFD");     // 数
const QByteArray kZheng("\xD5\xFD");   // 正
const QByteArray kQue("\xC8\xB7");     // 确
// Four spaces that separate the parts of an answer line.
const QByteArray kBlanks("    ");

TEST(RecordLine, FixedCharactersAreTheGbkCodesUsedHere) {
    // One check against the encoder that the hard-coded bytes below are the right ones.
    EXPECT_EQ(test::gbk("第题目√×秒道："),
              kDi + kTi + kMu + kRight + kWrong + kSecond + kDao + kColon);
    EXPECT_EQ(test::gbk("训练时间为完成题数正确"),
              kXun + kLian + kShi + kJian + kWei + kWan + kCheng + kTi + kShu + kZheng + kQue);
}

// A month or day below ten is written with one digit, two-digit ones stay as they are, and the
// year is written in full.
TEST(RecordDate, NoLeadingZeros) {
    struct Case {
        QDate date;
        const char* text;
    };
    const Case cases[] = {
        {QDate(2003, 5, 12), "2003-5-12"},
        {QDate(2024, 1, 2), "2024-1-2"},
        {QDate(2003, 10, 10), "2003-10-10"},
        {QDate(1999, 12, 31), "1999-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(recordDateText(c.date), QString::fromLatin1(c.text));
    }
}

// Builds the record's path relative to the base: the day's date text and a run number inside job/.
QString recordName(const char* date, int n) {
    return QStringLiteral("job/%1-第%2次.xl").arg(QLatin1String(date)).arg(n);
}

// The lowest number of that day with no regular file is chosen, so the gap in {1, 3} gives 2. A
// folder there does not count as a record. Numbers compare as numbers, so 10 follows 9.
TEST(RecordPath, FirstNumberWithoutAFile) {
    struct Case {
        const char* name;
        QList<int> files;    // records of 2003-5-12 already there
        QList<int> folders;  // folders named like a record of that day
        int expected;
    };
    const Case cases[] = {
        {"no records", {}, {}, 1},
        {"first two taken", {1, 2}, {}, 3},
        {"gap is reused", {1, 3}, {}, 2},
        {"after nine comes ten", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 10},
        {"a folder is no record", {}, {1}, 1},
        {"a folder after records", {1}, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBase base;
        base.mkdir(QStringLiteral("job"));
        for (int n : c.files) base.write(recordName("2003-5-12", n), "x");
        for (int n : c.folders) base.mkdir(recordName("2003-5-12", n));
        // Another day's records do not count.
        base.write(recordName("2003-5-1", 1), "x");
        base.write(recordName("2003-5-13", 1), "x");
        EXPECT_EQ(chooseRecordPath(base.path(), QDate(2003, 5, 12)),
                  base.file(recordName("2003-5-12", c.expected)));
    }
}

// Without a job folder the first number is still returned, and nothing is created.
TEST(RecordPath, MissingJobFolderStillGivesFirstName) {
    TempBase base;
    EXPECT_EQ(chooseRecordPath(base.path(), QDate(2003, 5, 12)),
              base.path() + QStringLiteral("/job/2003-5-12-第1次.xl"));
    EXPECT_FALSE(base.exists(QStringLiteral("job"))) << "choosing a name creates nothing";
}

// Counts upward from the chosen number until a name is free and never goes below it: chosen 3 with
// 3 taken gives 4, although 1 and 2 are free. Unlike chooseRecordPath, a folder counts as taken
// here: chosen 1 with files 1 and 3 and folder 2 gives 4.
TEST(RecordPath, FreePathAtSaveTime) {
    struct Case {
        const char* name;
        int chosen;        // the number picked at start-up
        QList<int> files;  // records present at save time
        QList<int> folders;
        int expected;
    };
    const Case cases[] = {
        {"still free", 1, {}, {}, 1},
        {"taken meanwhile", 1, {1}, {}, 2},
        {"several taken meanwhile", 1, {1, 2, 3}, {}, 4},
        {"never goes back to a lower free number", 3, {3}, {}, 4},
        {"from nine to ten", 9, {9}, {}, 10},
        {"a folder counts as taken", 1, {1, 3}, {2}, 4},
        {"a folder at the chosen name", 1, {}, {1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBase base;
        base.mkdir(QStringLiteral("job"));
        for (int n : c.files) base.write(recordName("2003-5-12", n), "x");
        for (int n : c.folders) base.mkdir(recordName("2003-5-12", n));
        EXPECT_EQ(freeRecordPath(base.file(recordName("2003-5-12", c.chosen))),
                  base.file(recordName("2003-5-12", c.expected)));
    }
}

// Lists every entry, hidden and system ones included, so leftover temporary files or links are
// counted too.
QStringList jobEntries(const TempBase& base) {
    return QDir(base.file(QStringLiteral("job")))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// Numbers 1 to 4 are taken by a regular file, a folder, a dangling link and a link to a file.
// Saving from 1 must land on 5, leave file 1 and the link's target unchanged, and create nothing
// at the dangling link's target. That leaves five entries in job/.
TEST(RecordSave, NeverReplacesOrWritesThroughWhatIsThere) {
    TempBase base;
    base.mkdir(QStringLiteral("job"));
    base.write(recordName("2003-5-12", 1), "first\r\n");
    base.mkdir(recordName("2003-5-12", 2));
    // A dangling link would send an ordinary write to its target, outside the folder.
    const QString outside = base.file(QStringLiteral("outside.txt"));
    ASSERT_TRUE(QFile::link(outside, base.file(recordName("2003-5-12", 3))));
    // A link to a file is taken too; its target stays as it was.
    base.write(QStringLiteral("target.txt"), "target\r\n");
    ASSERT_TRUE(QFile::link(base.file(QStringLiteral("target.txt")),
                            base.file(recordName("2003-5-12", 4))));

    const QString saved =
        saveRecordFile(base.file(recordName("2003-5-12", 1)), {"line", "summary"});

    EXPECT_EQ(saved, base.file(recordName("2003-5-12", 5)));
    EXPECT_EQ(base.read(recordName("2003-5-12", 5)), QByteArray("line\r\nsummary\r\n"));
    EXPECT_EQ(base.read(recordName("2003-5-12", 1)), QByteArray("first\r\n"));
    EXPECT_FALSE(QFileInfo::exists(outside)) << "written through the dangling link";
    EXPECT_EQ(base.read(QStringLiteral("target.txt")), QByteArray("target\r\n"));
    EXPECT_EQ(jobEntries(base).size(), 5) << jobEntries(base).join(' ').toStdString();
}

// lib/job and shared/job both lead to var/job. Saving through lib/job succeeds. shared has mode
// 01777 (writable by every account, sticky bit set), and saving through a link there is refused
// and writes nothing into var/job.
TEST(RecordSave, JobFolderReachedThroughALinkOnlyWhereNoOtherAccountCouldPlantIt) {
    TempBase base;
    base.mkdir(QStringLiteral("var/job"));
    base.mkdir(QStringLiteral("lib"));
    base.mkdir(QStringLiteral("shared"));
    // The package's job/ is a link in a folder of root's into the folder every account writes.
    ASSERT_TRUE(QFile::link(QStringLiteral("../var/job"), base.file(QStringLiteral("lib/job"))));
    ASSERT_TRUE(
        QFile::link(base.file(QStringLiteral("var/job")), base.file(QStringLiteral("shared/job"))));
    ASSERT_EQ(::chmod(QFile::encodeName(base.file(QStringLiteral("shared"))).constData(), 01777),
              0);

    const QString viaPackage = base.file(QStringLiteral("lib/") + recordName("2003-5-12", 1));
    EXPECT_EQ(saveRecordFile(viaPackage, {"line"}), viaPackage);
    EXPECT_EQ(base.read(QStringLiteral("var/") + recordName("2003-5-12", 1)),
              QByteArray("line\r\n"));

    const QString viaShared = base.file(QStringLiteral("shared/") + recordName("2003-5-12", 2));
    EXPECT_EQ(test::errorOf([&] { saveRecordFile(viaShared, {"line"}); }),
              QStringLiteral("Cannot create file ") + viaShared);
    // Only the record saved through lib/ may be in var/job.
    EXPECT_EQ(QDir(base.file(QStringLiteral("var/job")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(viaPackage).fileName()});
}

// The missing job folder is not created, and the error names the record's path.
TEST(RecordSave, MissingJobFolderNamesTheRecord) {
    TempBase base;
    const QString record = base.file(recordName("2003-5-12", 1));
    EXPECT_EQ(test::errorOf([&] { saveRecordFile(record, {"x"}); }),
              QStringLiteral("Cannot create file ") + record);
    EXPECT_FALSE(base.exists(QStringLiteral("job")));
}

TEST(RecordSave, ReadOnlyJobFolderNamesTheRecordAndLeavesNothing) {
    // Root ignores folder permissions, so the refusal cannot be provoked under it.
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    TempBase base;
    base.mkdir(QStringLiteral("job"));
    const QString job = base.file(QStringLiteral("job"));
    const QString record = base.file(recordName("2003-5-12", 1));
    QFile::setPermissions(job, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString error = test::errorOf([&] { saveRecordFile(record, {"x"}); });
    // Write access is given back at once, before any expectation, so the folder can still be
    // listed and removed.
    QFile::setPermissions(job,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(error, QStringLiteral("Cannot create file ") + record);
    // An empty folder shows that no temporary file was left behind.
    EXPECT_TRUE(jobEntries(base).isEmpty());
}

// Runs that save at the same moment under the same name: each keeps its own record under a
// name of its own, and no temporary file is left.
TEST(RecordSave, SavesAtOnceKeepEveryRecord) {
    TempBase base;
    base.mkdir(QStringLiteral("job"));
    const QString first = base.file(recordName("2003-5-12", 1));
    // Four threads each save 60 times, all starting from number 1. Each thread writes only its own
    // slots of used and failures, and all are joined before these are read.
    constexpr int kSavers = 4;
    constexpr int kSaves = 60;
    std::vector<QStringList> used(kSavers);
    std::vector<QString> failures(kSavers);
    {
        std::vector<std::thread> savers;
        for (int t = 0; t < kSavers; ++t) {
            // t is captured by value, because the loop variable changes while the threads run.
            savers.emplace_back([&, t] {
                for (int i = 0; i < kSaves; ++i) {
                    const QByteArray line =
                        "saver " + QByteArray::number(t) + " save " + QByteArray::number(i);
                    try {
                        used[t].append(saveRecordFile(first, {line}));
                    } catch (const AppError& e) {
                        // The first error is kept and ends that thread's saves.
                        failures[t] = e.message();
                        return;
                    }
                }
            });
        }
        for (std::thread& saver : savers) saver.join();
    }
    QSet<QString> names;
    for (int t = 0; t < kSavers; ++t) {
        ASSERT_TRUE(failures[t].isEmpty()) << failures[t].toStdString();
        ASSERT_EQ(used[t].size(), kSaves);
        for (int i = 0; i < kSaves; ++i) {
            names.insert(used[t][i]);
            const QByteArray expected =
                "saver " + QByteArray::number(t) + " save " + QByteArray::number(i) + "\r\n";
            QFile file(used[t][i]);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), expected) << "record replaced: " << i;
        }
    }
    // 240 distinct names and 240 entries: no save shared or replaced another's record.
    EXPECT_EQ(names.size(), kSavers * kSaves);
    EXPECT_EQ(jobEntries(base).size(), kSavers * kSaves) << "temporary files left";
}

// An answer line is kDi, the number, kTi, four blanks, the question bytes, the answer, four blanks
// and the mark. Trailing zeros are dropped (2.50 gives 2.5), and a whole number has no decimal
// point. 999999999999 is printed in full, while 1234567890123456 becomes 1.23456789012346E15, with
// fifteen significant digits and an exponent.
TEST(RecordLine, AnswerLinesByteForByte) {
    struct Case {
        const char* name;
        int number;
        QByteArray question;
        long double answer;
        bool right;
        QByteArray expected;
    };
    const Case cases[] = {
        {"right answer", 1, "3" + kTimes + "5=", 15.0L, true,
         kDi + "1" + kTi + kBlanks + "3" + kTimes + "5=15" + kBlanks + kRight},
        {"wrong answer", 2, "7+8=", 14.0L, false,
         kDi + "2" + kTi + kBlanks + "7+8=14" + kBlanks + kWrong},
        {"number rule for the answer", 12, "0.5+2=", 2.50L, true,
         kDi + "12" + kTi + kBlanks + "0.5+2=2.5" + kBlanks + kRight},
        {"negative answer", 3, "3-5=", -2.0L, true,
         kDi + "3" + kTi + kBlanks + "3-5=-2" + kBlanks + kRight},
        {"huge answer", 100, "9=", 1234567890123456.0L, false,
         kDi + "100" + kTi + kBlanks + "9=1.23456789012346E15" + kBlanks + kWrong},
        {"start line", 0, kTi + kMu, 999999999999.0L, false,
         kDi + "0" + kTi + kBlanks + kTi + kMu + "999999999999" + kBlanks + kWrong},
        // The question row is copied as it is, bytes that are no GBK character included.
        {"question bytes kept", 4, QByteArray("\x80\xFF?=", 4), 1.0L, true,
         kDi + "4" + kTi + kBlanks + QByteArray("\x80\xFF?=", 4) + "1" + kBlanks + kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hex with spaces makes a mismatch show byte by byte.
        EXPECT_EQ(recordLine(c.number, c.question, c.answer, c.right).toHex(' '),
                  c.expected.toHex(' '));
    }
}

// Only a line numbered 0 is a start line, whatever its question. Lines numbered 10 or 100, whose
// digits also contain a 0, are not, and neither are an empty line, a bare prefix or a summary row.
TEST(RecordLine, OnlyLinesNumberedZeroAreStartLines) {
    EXPECT_TRUE(isStartLine(recordLine(0, kTi + kMu, 999999999999.0L, false)));
    EXPECT_TRUE(isStartLine(recordLine(0, "1+1=", 2.0L, true)));
    const QByteArray others[] = {
        recordLine(1, "1+1=", 2.0L, true),
        recordLine(10, "1+1=", 2.0L, true),
        recordLine(100, kTi + kMu, 999999999999.0L, false),
        QByteArray(),
        kDi,
        kDi + "0",
        timedSummary(QStringLiteral("0"), 0, 0).first(),
    };
    for (const QByteArray& line : others) {
        SCOPED_TRACE(line.toHex(' ').toStdString());
        EXPECT_FALSE(isStartLine(line));
    }
}

// Three rows: the time amount in seconds, the number of questions done, and the number answered
// right.
TEST(RecordSummary, TimedDrill) {
    const Rows expected = {
        kXun + kLian + kShi + kJian + kWei + kColon + "60" + kSecond,
        kWan + kCheng + kTi + kShu + kWei + kColon + "5" + kDao,
        kZheng + kQue + kTi + kShu + kWei + kColon + "3" + kDao,
    };
    EXPECT_EQ(timedSummary(QStringLiteral("60"), 5, 3), expected);
}

// The first two rows swap roles against the timed drill: the question count comes first, then the
// time taken in seconds, then the number answered right.
TEST(RecordSummary, FixedCountDrill) {
    const Rows expected = {
        kXun + kLian + kTi + kShu + kWei + kColon + "10" + kDao,
        kWan + kCheng + kShi + kJian + kWei + kColon + "42" + kSecond,
        kZheng + kQue + kTi + kShu + kWei + kColon + "0" + kDao,
    };
    EXPECT_EQ(countSummary(QStringLiteral("10"), 42, 0), expected);
}

TEST(RecordSummary, AmountTextIsCopiedAsTyped) {
    // A custom amount keeps its leading blanks or zeros in the summary.
    EXPECT_EQ(timedSummary(QStringLiteral(" 007"), 0, 0).first(),
              kXun + kLian + kShi + kJian + kWei + kColon + " 007" + kSecond);
    EXPECT_EQ(countSummary(QStringLiteral("+5"), 0, 0).first(),
              kXun + kLian + kTi + kShu + kWei + kColon + "+5" + kDao);
}

}  // namespace
}  // namespace numora
