#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDirIterator>
#include <QMap>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/convert.h"
#include "drill/exact_decimal.h"
#include "drill/number_text.h"
#include "drill/review_set.h"
#include "files/question_bank.h"
#include "files/regular_file.h"
#include "record_fixtures.h"
#include "test_support.h"

namespace numora {
namespace {

using test::Answer;
using test::gbk;
using test::TempBase;

Rows gbkRows(const QStringList& texts) {
    Rows rows;
    for (const QString& t : texts) rows.append(toGbk(t));
    return rows;
}

ReviewBanks banksOf(const QList<QPair<QStringList, QStringList>>& banks) {
    QList<QPair<Rows, Rows>> pairs;
    for (const auto& b : banks) pairs.append({gbkRows(b.first), gbkRows(b.second)});
    return ReviewBanks::fromPairs(pairs);
}

TEST(ReviewSplit, LongestBankRowWhoseRestIsANumberElseTheLastEquals) {
    const ReviewBanks banks = banksOf({
        {{"一共12×3=", "比12多3", "1+1=", "1+1=1", "3×5="}, {"36", "15", "2", "0", "15"}},
    });
    struct Case {
        const char* piece;
        const char* question;  // nullptr: no split
        const char* typed;
    };
    const Case cases[] = {
        {"一共12×3=36", "一共12×3=", "36"},
        {"一共12×3=-3", "一共12×3=", "-3"},
        {"比12多315", "比12多3", "15"},  // no "=" to fall back on
        {"1+1=12", "1+1=1", "2"},        // the longer of two rows
        {"1+1=1", "1+1=", "1"},          // the longer leaves nothing
        {"3×5=2.5", "3×5=", "2.5"},
        {"3×5=5E-5", "3×5=", "5E-5"},
        {"3×5=1.23456789012346E15", "3×5=", "1.23456789012346E15"},
        {"比12多3015", nullptr, nullptr},  // "015" is not the number rule's, and no "="
        {"7+8=15", "7+8=", "15"},          // in no bank
        {"a=b=15", "a=b=", "15"},
        {"(2+3)×4=20", "(2+3)×4=", "20"},
        {"一共三个", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        const auto split = splitPiece(gbk(c.piece), banks);
        if (!c.question) {
            EXPECT_FALSE(split.has_value());
            continue;
        }
        ASSERT_TRUE(split.has_value());
        EXPECT_EQ(split->question, gbk(c.question));
        EXPECT_EQ(split->answer, gbk(c.typed));
    }
}

TEST(ReviewSplit, NumberRuleText) {
    for (const char* yes :
         {"0", "15", "-3", "2.5", "5E-5", "1.5E-5", "1E15", "1.23456789012346E15", "0.0001",
          "-0.25", "999999999999", "999999999999999", "1234.5", "-0.5", "12345678901234.5"})
        EXPECT_TRUE(isNumberRuleText(yes)) << yes;
    for (const char* no : {"",
                           "-",
                           "08",
                           "2.50",
                           "0.00005",
                           "1e5",
                           "1E+5",
                           "+3",
                           "-0",
                           "1.",
                           ".5",
                           "1000000000000000",
                           "1E",
                           "1E05",
                           "12 ",
                           "1.5.5",
                           "E5",
                           "-05",
                           "0.12345678901234567",
                           "123456789012345.5",
                           "1E-4",
                           "00.5"})
        EXPECT_FALSE(isNumberRuleText(no)) << no;
}

TEST(ReviewAnswer, WorkedOutExactlyOrLeftOut) {
    struct Case {
        const char* question;
        const char* answer;  // nullptr: left out
    };
    const Case cases[] = {
        {"3×5=", "15"},
        {"469+66÷2=", "502"},       // precedence
        {"(90+73)×5=", "815"},      // brackets
        {"（1+2）×3=", "9"},        // full-width brackets
        {"100-(20-(5+5))=", "90"},  // nested
        {"10-3-2=", "5"},           // left to right
        {"48÷4÷2=", "6"},
        {"3-5=", "-2"},
        {"-3+5=", "2"},
        {"6.4×0.4=", "2.56"},
        {"0.1+0.2=", "0.3"},  // exact, not binary
        {"7÷4=", "1.75"},     // a decimal division
        {"1÷20000=", "5E-5"},
        {"123456789×123456789=", nullptr},  // 15241578750190521: the rule would round it
        {"2.5 × 4 =", "10"},
        {"1÷3=", nullptr},  // never ends
        {"2÷0=", nullptr},
        {"一共12×3=", nullptr},
        {"3×5", nullptr},
        {"3×5=2", nullptr},
        {"(3×5=", nullptr},
        {"3×-5=", nullptr},
        {"3××5=", nullptr},
        {"1.=", nullptr},
        {"=", nullptr},
        {"99999999999999999999999999999999999999999×9=", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const auto answer = workOutAnswer(gbk(c.question));
        if (!c.answer) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QByteArray(c.answer));
    }
    // Deep brackets end in a plain "left out", not in a blown stack.
    EXPECT_FALSE(
        workOutAnswer(QByteArray(100000, '(') + "1" + QByteArray(100000, ')') + "=").has_value());
}

TEST(ReviewAnswer, LeftOutWhereTheNumberRuleWouldRoundTheExactValue) {
    // The drill judges a typed answer against the rule's text: a rounded text would mark the
    // exact answer wrong, so only values the rule writes exactly are posed.
    struct Case {
        const char* question;
        const char* answer;  // nullptr: left out
    };
    const Case cases[] = {
        {"99999999×99999999=", nullptr},  // 9999999800000001, not 9.9999998E15
        {"-99999999×99999999=", nullptr},
        {"9999999×9999999=", "99999980000001"},
        {"999999999999999+0=", "999999999999999"},
        {"999999999999999+1=", "1E15"},
        {"999999999999999+2=", nullptr},  // 1000000000000001
        {"100000000×100000000=", "1E16"},
        {"123456789012345×10=", "1.23456789012345E15"},
        {"123456789012345×10+1=", nullptr},
        {"12345678901234.5+0=", "12345678901234.5"},
        {"123456789012345.5+0=", nullptr},
        {"0.123456789012345+0=", "0.123456789012345"},
        {"0.1234567890123456+0=", nullptr},
        {"1÷2097152=", "4.76837158203125E-7"},  // 2 to the -21: 15 digits
        {"1÷4194304=", nullptr},                // 2 to the -22: 16 digits
        {"0.0001×0.0001=", "1E-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const auto answer = workOutAnswer(gbk(c.question));
        if (!c.answer) {
            EXPECT_FALSE(answer.has_value()) << answer->constData();
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QByteArray(c.answer));
    }
}

TEST(ReviewAnswer, NumberTextValueIsExact) {
    const auto value = [](const char* text) { return numberTextValue(QByteArrayView(text)); };
    EXPECT_EQ(value("1E15"), value("1000000000000000"));
    EXPECT_EQ(value("-2.5"), (ExactValue{-5, 2}));
    EXPECT_EQ(value("5E-5"), (ExactValue{1, 20000}));
    EXPECT_EQ(value("1.23456789012346E15"), (ExactValue{1234567890123460, 1}));
    EXPECT_NE(value("9.9999998E15"), (ExactValue{9999999800000001, 1}));
    for (const char* no : {"", "-", "1.", ".5", "1E", "1E5x", "1e5", "1E99999", "1E-99999"})
        EXPECT_FALSE(value(no).has_value()) << no;
}

TEST(ReviewAnswer, EveryShippedQuestionWorksOutToItsAnswer) {
    // The shipped banks are the widest sample of questions the program knows.
    for (int range = 0; range < kRangeCount; ++range) {
        const BankFiles files = bankFiles(range);
        const Rows questions = readRowsFile(joinPath(test::sourceDir(), files.questionFile));
        const Rows answers = readRowsFile(joinPath(test::sourceDir(), files.answerFile));
        ASSERT_EQ(questions.size(), answers.size());
        for (qsizetype i = 0; i < questions.size(); ++i) {
            const auto worked = workOutAnswer(questions[i]);
            ASSERT_TRUE(worked.has_value()) << files.questionFile << " row " << i;
            EXPECT_EQ(strToFloat(QString::fromLatin1(*worked)),
                      strToFloat(QString::fromLatin1(answers[i])))
                << files.questionFile << " row " << i;
        }
    }
}

RecordContent record(const QList<Answer>& answers) {
    return parseRecord(test::timedRecord(answers));
}

QStringList texts(const Rows& rows) {
    QStringList out;
    for (const QByteArray& r : rows) out << fromGbk(r);
    return out;
}

TEST(ReviewSet, LatestOutcomeDecidesAndNewestWrongComesFirst) {
    struct Case {
        const char* name;
        QList<QList<Answer>> records;  // oldest first
        QStringList expected;
    };
    const Case cases[] = {
        {"wrong, then right later", {{{"1+1=", 3, false}}, {{"1+1=", 2, true}}}, {}},
        {"right, then wrong later", {{{"1+1=", 2, true}}, {{"1+1=", 3, false}}}, {"1+1="}},
        {"wrong then right in one record", {{{"1+1=", 3, false}, {"1+1=", 2, true}}}, {}},
        {"right then wrong in one record", {{{"1+1=", 2, true}, {"1+1=", 3, false}}}, {"1+1="}},
        {"newest record first, then line order, each once",
         {{{"1+1=", 3, false}, {"2+2=", 5, false}},
          {{"3+3=", 7, false}, {"4+4=", 9, false}, {"1+1=", 0, false}, {"3+3=", 1, false}}},
         {"3+3=", "4+4=", "1+1=", "2+2="}},
        {"a question right in an older record and wrong in none stays out",
         {{{"2+2=", 4, true}}, {{"1+1=", 3, false}}},
         {"1+1="}},
        {"no records", {}, {}},
    };
    const ReviewBanks banks = banksOf({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<RecordContent> records;
        for (const auto& answers : c.records) records.append(record(answers));
        const ReviewSet set = buildReviewSet(records, banks);
        EXPECT_EQ(texts(set.questions), c.expected);
        EXPECT_EQ(set.answers.size(), set.questions.size());
    }
}

TEST(ReviewSet, AnswersFromShippedBanksThenSelfMadeThenWorkedOut) {
    // In order of preference, as ReviewBanks::load gives them: shipped, then self-made.
    const ReviewBanks banks = banksOf({
        {{"3×5=", "一共12×3="}, {"15", " 36"}},
        {{"3×5=", "8+8="}, {"99", "16"}},
        {{"7+7=", "比3多4", "9+9="}, {"014", "7"}},  // one answer row short
        {{"2+3=", "8-1="}, {"", "七"}},              // rows the drill cannot convert
    });
    const QList<RecordContent> records = {record({
        {"3×5=", 14, false},
        {"一共12×3=", 35, false},
        {"7+7=", 13, false},
        {"比3多4", 6, false},
        {"9+9=", 17, false},    // past the end of its bank's answers: worked out
        {"1÷4=", 2, false},     // in no bank
        {"1÷3=", 2, false},     // in no bank, never ends: left out
        {"三加三=", 5, false},  // in no bank, cannot be worked out: left out
        {"2+3=", 6, false},
        {"8-1=", 6, false},
    })};
    const ReviewSet set = buildReviewSet(records, banks);
    EXPECT_EQ(texts(set.questions),
              QStringList({"3×5=", "一共12×3=", "7+7=", "比3多4", "9+9=", "1÷4=", "2+3=", "8-1="}));
    // Answer rows are taken as they are, blanks and leading zeros too.
    EXPECT_EQ(set.answers, Rows({"15", " 36", "014", "7", "18", "0.25", "5", "7"}));
}

TEST(ReviewSet, AProductBeyondFifteenDigitsIsNotPosed) {
    const QList<RecordContent> records = {record({
        {"99999999×99999999=", 9999999800000001.0L, false},
        {"3×5=", 14, false},
    })};
    const ReviewSet set = buildReviewSet(records, banksOf({}));
    EXPECT_EQ(texts(set.questions), QStringList({"3×5="}));
    EXPECT_EQ(set.answers, Rows({"15"}));
}

TEST(ReviewSet, PiecesSplitAgainAfterManyDistinctOnesStillMeetTheirQuestion) {
    // More distinct pieces than the fold keeps split: the same question must come out once.
    QList<Answer> answers = {{"5+5=", 9, false}};
    for (int typed = 3; typed < 70003; ++typed)
        answers.append({"1+1=", static_cast<long double>(typed), false});
    answers.append({"5+5=", 9, false});
    answers.append({"1+1=", 2, true});
    const QList<RecordContent> records = {record({{"1+1=", 3, false}}), record(answers)};
    const ReviewSet set = buildReviewSet(records, banksOf({}));
    EXPECT_EQ(texts(set.questions), QStringList({"5+5="}));
    EXPECT_EQ(set.answers, Rows({"10"}));
}

TEST(ReviewSplit, ALongBankRowIsFoundWhereAnAnswerCanFollowIt) {
    const QByteArray row(200000, '7');
    const ReviewBanks banks = ReviewBanks::fromPairs({{{row, "7"}, {"1", "7"}}});
    const auto split = splitPiece(row + "15", banks);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->question, row);
    EXPECT_EQ(split->answer, QByteArray("15"));
    // A rest longer than any number the rule writes: neither the long row nor "7".
    EXPECT_FALSE(splitPiece(row + QByteArray(40, '7'), banks).has_value());
    EXPECT_EQ(banks.answerOf(row), QByteArray("1"));
}

TEST(ReviewBanksOnDisk, ABankOverTheLimitAddsNothingAndIsNotRead) {
    TempBase base;
    base.write(QString::fromUtf8("job/2003-5-12-第1次.xl"),
               test::timedRecord({{"6+6=", 11, false}}));
    // A sparse file: its first row is a question, the rest a gigabyte of holes.
    base.write("data/make.tm", "6+6=\r\n");
    base.write("data/make.da", "1\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(base.file("data/make.tm")).constData(), qint64(1) << 30),
              0);
    const ReviewSet set = buildReviewSet(base.path());
    EXPECT_EQ(texts(set.questions), QStringList({"6+6="}));
    EXPECT_EQ(set.answers, Rows({"12"}));  // worked out, not the refused bank's "1"
}

TEST(ReviewBanksOnDisk, APipeSwappedInForABankNeverBlocks) {
    TempBase base;
    base.write("data/201.tm", "1+1=\r\n");
    base.write("data/201.da", "2\r\n");
    base.write("data/regular", "6+6=\r\n");
    const QString pipe = test::makeFifo(base, "data/pipe");
    ASSERT_FALSE(pipe.isEmpty());
    const QByteArray pipePath = QFile::encodeName(pipe);
    const QByteArray regularPath = QFile::encodeName(base.file("data/regular"));
    const QByteArray nextPath = QFile::encodeName(base.file("data/next"));
    const QByteArray bankPath = QFile::encodeName(base.file("data/make.tm"));

    // The bank's name is a pipe and a regular file by turns, each put there in one rename.
    std::atomic<bool> done{false};
    std::atomic<bool> blocked{false};
    std::thread swapper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (bool toPipe = true; !done; toPipe = !toPipe) {
            ::unlink(nextPath.constData());
            if (::link(toPipe ? pipePath.constData() : regularPath.constData(),
                       nextPath.constData()) == 0)
                ::rename(nextPath.constData(), bankPath.constData());
            if (std::chrono::steady_clock::now() < deadline) continue;
            // Long past any honest run: a reader waits in open() for a writer. Opening the
            // other end lets it go, so the test fails instead of hanging.
            const int fd = ::open(pipePath.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                blocked = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    int loads = 0;
    for (; loads < 3000 && !blocked; ++loads)
        if (!ReviewBanks::load(base.path()).isQuestionRow("1+1=")) break;
    done = true;
    swapper.join();
    EXPECT_FALSE(blocked);
    EXPECT_EQ(loads, 3000);
}

// Files and bytes under a folder, to show that nothing was written.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

TEST(ReviewSet, FromTheJobFolderAndTheBanksOnDisk) {
    TempBase base;
    // A question in the self-made bank and in two shipped ones: the first shipped range wins.
    base.write("data/make.tm", gbk("6+6=\r\n5+5=\r\n"));
    base.write("data/make.da", "1\r\n10\r\n");
    base.write("data/202.tm", gbk("6+6=\r\n"));
    base.write("data/202.da", "3\r\n");
    base.write("data/201.tm", gbk("6+6=\r\n"));
    base.write("data/201.da", "2\r\n");
    base.write(QString::fromUtf8("job/2003-5-12-第2次.xl"),
               test::timedRecord({{"6+6=", 11, false}}));
    base.write(QString::fromUtf8("job/2003-5-12-第10次.xl"),
               test::timedRecord({{"5+5=", 9, false}}));
    // Older by its date though written later; its right answer is overruled.
    base.write(QString::fromUtf8("job/2003-5-9-第1次.xl"), test::timedRecord({{"5+5=", 10, true}}));
    // Not looked at: a subfolder, a file of another name, a folder named like a record.
    base.write(QString::fromUtf8("job/class/2003-5-13-第1次.xl"),
               test::timedRecord({{"4+4=", 9, false}}));
    base.write("job/notes.xl", test::timedRecord({{"4+4=", 9, false}}));
    base.mkdir(QString::fromUtf8("job/2003-5-14-第1次.xl"));
    const auto before = snapshot(base.path());

    const ReviewSet set = buildReviewSet(base.path());
    EXPECT_EQ(texts(set.questions), QStringList({"5+5=", "6+6="}));
    EXPECT_EQ(set.answers, Rows({"10", "2"}));
    EXPECT_EQ(snapshot(base.path()), before);
}

TEST(ReviewSet, EmptyOrMissingJobFolderOrNoBanks) {
    TempBase base;
    EXPECT_TRUE(buildReviewSet(base.path()).questions.isEmpty());  // no job folder
    base.mkdir("job");
    EXPECT_TRUE(buildReviewSet(base.path()).questions.isEmpty());
    // Without data/ the questions are worked out from their text.
    base.write(QString::fromUtf8("job/2003-5-12-第1次.xl"),
               test::timedRecord({{"2×3=", 5, false}}));
    const ReviewSet set = buildReviewSet(base.path());
    EXPECT_EQ(texts(set.questions), QStringList({"2×3="}));
    EXPECT_EQ(set.answers, Rows({"6"}));
}

}  // namespace
}  // namespace numora
