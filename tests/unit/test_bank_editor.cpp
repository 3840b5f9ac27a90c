// The self-made bank editor's rules without a window: reading the two files, the row edits
// and writing both back.
#include <gtest/gtest.h>

#include <QFile>

#include "base/app_error.h"
#include "base/text.h"
#include "files/question_bank.h"
#include "files/rows.h"
#include "test_support.h"
#include "tools/bank_editor.h"

namespace numora::test {
namespace {

class BankEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base.write(u("data/make.tm"), joinRows({"1+1=", gbk("3×4="), "9-5="}));
        base.write(u("data/make.da"), joinRows({"2", "12", "4"}));
    }
    Rows questions() const { return editor.questions().rows(); }
    Rows answers() const { return editor.answers().rows(); }

    TempBase base;
    BankEditor editor;
};

TEST_F(BankEditorTest, LoadsBothFilesQuestionsFirst) {
    editor.load(base.path());
    EXPECT_EQ(questions(), (Rows{"1+1=", gbk("3×4="), "9-5="}));
    EXPECT_EQ(answers(), (Rows{"2", "12", "4"}));
    EXPECT_EQ(editor.questions().data(editor.questions().index(1), Qt::DisplayRole).toString(),
              u("3×4="));

    // Loading again empties both lists first; a missing answer file leaves the questions.
    ASSERT_TRUE(QFile::remove(base.file(u("data/make.da"))));
    EXPECT_EQ(errorOf([&] { editor.load(base.path()); }),
              u("Cannot open file ") + base.file(u("data/make.da")));
    EXPECT_EQ(questions().size(), 3);
    EXPECT_TRUE(answers().isEmpty());
}

TEST_F(BankEditorTest, ABankOverTheReadLimitIsRefusedUnread) {
    // Sparse: it claims one byte more than the limit and takes no room on the disk.
    QFile big(base.file(u("data/make.tm")));
    ASSERT_TRUE(big.resize(kBankReadLimit + 1));
    EXPECT_EQ(errorOf([&] { editor.load(base.path()); }),
              u("Cannot open file ") + base.file(u("data/make.tm")));
    EXPECT_TRUE(questions().isEmpty());
}

TEST_F(BankEditorTest, EditsActOnThePickedRowOfBothLists) {
    editor.load(base.path());
    EXPECT_EQ(editor.index(), 0);
    editor.pick(1);
    EXPECT_EQ(editor.pickedQuestion(), u("3×4="));
    EXPECT_EQ(editor.pickedAnswer(), u("12"));

    EXPECT_TRUE(editor.change(u("5×5="), u("25")));
    EXPECT_TRUE(editor.add(u("6÷2="), u("3")));
    editor.pick(0);
    editor.remove();
    EXPECT_EQ(questions(), (Rows{gbk("5×5="), "9-5=", gbk("6÷2=")}));
    EXPECT_EQ(answers(), (Rows{"25", "4", "3"}));

    // The picked row past the end of a list: as a string list, the text is added there.
    editor.pick(3);
    EXPECT_THROW(editor.pickedQuestion(), AppError);
    EXPECT_TRUE(editor.change(u("7+7="), u("14")));
    EXPECT_EQ(questions().size(), 4);
    editor.pick(9);
    editor.remove();
    EXPECT_EQ(answers().size(), 4);
}

TEST_F(BankEditorTest, TextsThatWouldSplitTheirRowAreRefusedWithNoChange) {
    editor.load(base.path());
    editor.pick(0);
    const QString broken[] = {u("1\n+1="), u("1\r+1="), QStringLiteral("1") + QChar(0) + u("+1=")};
    for (const QString& text : broken) {
        EXPECT_FALSE(editor.add(text, u("2")));
        EXPECT_FALSE(editor.add(u("1+1="), text));
        EXPECT_FALSE(editor.change(text, u("2")));
        EXPECT_FALSE(editor.change(u("1+1="), text));
    }
    EXPECT_EQ(questions(), (Rows{"1+1=", gbk("3×4="), "9-5="}));
    EXPECT_EQ(answers(), (Rows{"2", "12", "4"}));
}

TEST_F(BankEditorTest, OwnChangesAreMarkedWhileTheListsSignalThem) {
    editor.load(base.path());
    QList<bool> marked;
    for (RowListModel* list : {&editor.questions(), &editor.answers()}) {
        QObject::connect(list, &QAbstractItemModel::rowsRemoved,
                         [&] { marked << editor.changingLists(); });
        QObject::connect(list, &QAbstractItemModel::rowsInserted,
                         [&] { marked << editor.changingLists(); });
        QObject::connect(list, &QAbstractItemModel::modelReset,
                         [&] { marked << editor.changingLists(); });
    }
    editor.pick(1);
    editor.remove();
    editor.add(u("a"), u("b"));
    editor.load(base.path());
    EXPECT_EQ(marked, QList<bool>(2 + 2 + 4, true));
    EXPECT_FALSE(editor.changingLists());
}

TEST_F(BankEditorTest, SaveWritesBothFilesAndKeepsUntouchedRowsAsTheyWere) {
    // A row in another encoding than GBK stays the same bytes.
    base.write(u("data/make.tm"), QByteArray("\x81\x30\x81\x30=\r\n1+1=\n"));
    editor.load(base.path());
    editor.pick(1);
    ASSERT_TRUE(editor.change(u("2×2="), u("4")));
    editor.save(base.path());
    EXPECT_EQ(base.read(u("data/make.tm")), QByteArray("\x81\x30\x81\x30=\r\n") + gbk("2×2=\r\n"));
    EXPECT_EQ(base.read(u("data/make.da")), QByteArray("2\r\n4\r\n4\r\n"));

    // Into a folder that is gone: the first file names the failure.
    const QString gone = base.file(u("missing"));
    EXPECT_EQ(errorOf([&] { editor.save(gone); }),
              u("Cannot create file ") + gone + u("/data/make.tm"));
}

}  // namespace
}  // namespace numora::test
