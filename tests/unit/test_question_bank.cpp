/*
 * Checks the question-bank lookup. bankFiles maps each range index to a backslash-named question
 * (.tm) and answer (.da) file, joinPath places such a name under a base folder, RowList::at
 * reports a bad index by its value, and loadBank fills two RowLists from one range's files. The
 * load tests fix loadBank's order: it opens the answer file first, and any failure leaves the
 * question list empty and keeps only answers that were read in full.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "base/app_error.h"
#include "files/question_bank.h"
#include "test_support.h"

namespace numora::test {
namespace {

// There are twelve names, so 12 is the first index past the end. Index 0 is the self-made bank,
// and its names equal the kSelfMade constants.
TEST(QuestionBankTable, NamesTheFilesOfEveryRange) {
    const char* const names[kRangeCount] = {"make", "201",    "202", "1001", "1002", "10000a",
                                            "kj",   "10000d", "sz",  "12",   "xsjj", "xscc"};
    for (int i = 0; i < kRangeCount; ++i) {
        SCOPED_TRACE(i);
        const BankFiles files = bankFiles(i);
        EXPECT_STREQ(files.questionFile, (std::string("\\data\\") + names[i] + ".tm").c_str());
        EXPECT_STREQ(files.answerFile, (std::string("\\data\\") + names[i] + ".da").c_str());
    }
    EXPECT_STREQ(bankFiles(0).questionFile, kSelfMadeQuestions);
    EXPECT_STREQ(bankFiles(0).answerFile, kSelfMadeAnswers);
    EXPECT_EQ(errorOf([] { bankFiles(-1); }), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(errorOf([] { bankFiles(12); }), QStringLiteral("List index out of bounds (12)"));
}

// The leading backslash becomes the separator, and a base that already ends in a slash does not
// get a second one.
TEST(QuestionBankPath, JoinsBaseAndBackslashName) {
    EXPECT_EQ(joinPath(QStringLiteral("/opt/numora"), "\\data\\201.tm"),
              QStringLiteral("/opt/numora/data/201.tm"));
    EXPECT_EQ(joinPath(QStringLiteral("/opt/numora/"), "\\data\\201.tm"),
              QStringLiteral("/opt/numora/data/201.tm"));
    EXPECT_EQ(joinPath(QStringLiteral("base"), "\\job\\a.txt"), QStringLiteral("base/job/a.txt"));
}

// The message carries the index that was asked for, including negative ones, whether the list is
// empty or the index is just past its last row.
TEST(QuestionBankRowList, AtOutOfBoundsNamesTheIndex) {
    RowList list;
    EXPECT_EQ(errorOf([&] { list.at(0); }), QStringLiteral("List index out of bounds (0)"));
    list.assign({"1+1=", "2+2=", "3+3="});
    EXPECT_EQ(list.at(2), QByteArray("3+3="));
    EXPECT_EQ(errorOf([&] { list.at(5); }), QStringLiteral("List index out of bounds (5)"));
    EXPECT_EQ(errorOf([&] { list.at(3); }), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(errorOf([&] { list.at(-1); }), QStringLiteral("List index out of bounds (-1)"));
}

// A program folder with lists that already hold an earlier bank, as they do between drills.
class QuestionBankLoad : public ::testing::Test {
  protected:
    // The stale rows have unequal counts, so each test shows whether loadBank replaced a list or
    // left it as it was.
    void SetUp() override {
        questions.assign({"old question"});
        answers.assign({"old answer", "old answer 2"});
    }
    QString path(const char* relative) const { return base.path() + QLatin1Char('/') + relative; }

    TempBase base;
    RowList questions;
    RowList answers;
};

// Range 9 names the 12 files. The 201 files are there to show that only the chosen range is read.
// Rows come back without their CR LF, and the GBK bytes are kept as bytes.
TEST_F(QuestionBankLoad, ReadsBothFilesOfTheRange) {
    base.write(QStringLiteral("data/12.tm"), gbk("7×38=\r\n38×7=\r\n"));
    base.write(QStringLiteral("data/12.da"), "266\r\n266\r\n");
    base.write(QStringLiteral("data/201.tm"), "1+1=\r\n");
    base.write(QStringLiteral("data/201.da"), "2\r\n");
    loadBank(base.path(), 9, questions, answers);
    EXPECT_EQ(questions.rows(), Rows({gbk("7×38="), gbk("38×7=")}));
    EXPECT_EQ(answers.rows(), Rows({"266", "266"}));
}

TEST_F(QuestionBankLoad, MissingAnswerFileLeavesBothListsEmpty) {
    base.write(QStringLiteral("data/201.tm"), "1+1=\r\n");
    EXPECT_EQ(errorOf([&] { loadBank(base.path(), 1, questions, answers); }),
              QStringLiteral("Cannot open file ") + path("data/201.da"));
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(answers.count(), 0);
}

// Range 6 names the kj files. The answers were read before the question file failed, so they stay,
// while the old question is gone.
TEST_F(QuestionBankLoad, MissingQuestionFileLeavesTheAnswersLoaded) {
    base.write(QStringLiteral("data/kj.da"), "6\r\n12\r\n");
    EXPECT_EQ(errorOf([&] { loadBank(base.path(), 6, questions, answers); }),
              QStringLiteral("Cannot open file ") + path("data/kj.tm"));
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(answers.rows(), Rows({"6", "12"}));
}

// With neither file present, the error names make.da, which shows that the answer file is opened
// first.
TEST_F(QuestionBankLoad, MissingDataFolderFailsOnTheAnswerFile) {
    EXPECT_EQ(errorOf([&] { loadBank(base.path(), 0, questions, answers); }),
              QStringLiteral("Cannot open file ") + path("data/make.da"));
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(answers.count(), 0);
}

// Three questions and one answer load without complaint. The shortfall shows only when a missing
// answer is indexed.
TEST_F(QuestionBankLoad, UnequalRowCountsLoadAsTheyAre) {
    base.write(QStringLiteral("data/sz.tm"), gbk("1+2×3=\r\n(1+2)×3=\r\n9÷3=\r\n"));
    base.write(QStringLiteral("data/sz.da"), "7\r\n");
    loadBank(base.path(), 8, questions, answers);
    EXPECT_EQ(questions.count(), 3);
    EXPECT_EQ(answers.rows(), Rows({"7"}));
    EXPECT_EQ(errorOf([&] { answers.at(1); }), QStringLiteral("List index out of bounds (1)"));
}

TEST_F(QuestionBankLoad, AFileOverTheSizeLimitCannotBeOpened) {
    // Sparse files one byte over the limit: refused before they are read.
    const auto oversized = [&](const char* relative) {
        base.write(QString::fromLatin1(relative), "1\r\n");
        // truncate grows the file to one byte past kBankReadLimit without writing any data, so
        // only its size can cause the refusal.
        ASSERT_EQ(::truncate(QFile::encodeName(path(relative)).constData(), kBankReadLimit + 1), 0);
    };
    base.write(QStringLiteral("data/make.tm"), "1+1=\r\n");
    oversized("data/make.da");
    EXPECT_EQ(errorOf([&] { loadBank(base.path(), 0, questions, answers); }),
              QStringLiteral("Cannot open file ") + path("data/make.da"));
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(answers.count(), 0);

    // A good answer file with an oversized question file gives the same split as a missing
    // question file: the answers are kept and the questions are empty.
    base.write(QStringLiteral("data/make.da"), "2\r\n");
    oversized("data/make.tm");
    EXPECT_EQ(errorOf([&] { loadBank(base.path(), 0, questions, answers); }),
              QStringLiteral("Cannot open file ") + path("data/make.tm"));
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(answers.rows(), Rows({"2"}));
}

// Empty files give no rows at all, not one empty row.
TEST_F(QuestionBankLoad, EmptyFilesGiveEmptyLists) {
    base.write(QStringLiteral("data/make.tm"), "");
    base.write(QStringLiteral("data/make.da"), "");
    loadBank(base.path(), 0, questions, answers);
    EXPECT_EQ(questions.count(), 0);
    EXPECT_EQ(answers.count(), 0);
}

}  // namespace
}  // namespace numora::test
