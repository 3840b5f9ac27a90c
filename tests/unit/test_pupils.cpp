// Pupils without a window: the name rules, the pupils found in the job folder, where records,
// the review and the viewer go, the pupil's own folder and the settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "base/app_error.h"
#include "base/text.h"
#include "drill/pupils.h"
#include "drill/review_set.h"
#include "record_fixtures.h"
#include "test_support.h"

namespace numora::test {
namespace {

TEST(PupilNames, RulesAndTheirTexts) {
    const QString empty = u("名字不能为空。");
    const QString tooLong = u("名字不能超过16个字。");
    const QString badCharacter = u("名字不能包含 / \\ 或控制字符，也不能以 . 开头。");
    const QString taken = u("已有同名的练习者。");
    const QStringList existing = {u("小明"), u("Ann")};
    struct Case {
        QString typed;
        QString expected;  // empty: accepted
    };
    const Case cases[] = {
        {QString(), empty},
        {u("   "), empty},
        {u("\u3000 \u3000"), empty},  // ideographic spaces are blanks too
        {u("一二三四五六七八九十一二三四五六七"), tooLong},
        {u("一二三四五六七八九十一二三四五六"), QString()},      // 16 Chinese characters
        {u("  一二三四五六七八九十一二三四五六  "), QString()},  // blanks trimmed first
        // 16 characters outside the BMP: 32 UTF-16 units, still 16 characters.
        {u("\U00020000").repeated(16), QString()},
        {u("\U00020000").repeated(17), tooLong},
        {u("/"), badCharacter},
        {u("a/b"), badCharacter},
        {u("a\\b"), badCharacter},
        {u(".."), badCharacter},
        {u("."), badCharacter},
        {u(".x"), badCharacter},
        {u(" .x"), badCharacter},  // the dot counts after trimming
        {u("a\tb"), badCharacter},
        {u("\t小明"), badCharacter},  // a tab is no blank that trimming removes
        {u("a\nb"), badCharacter},
        {u("小明\n"), badCharacter},
        {u("a\x7f"), badCharacter},
        {u("小明"), taken},
        {u(" 小明 "), taken},
        {u("ann"), QString()},  // names are compared exactly
        {u("x.y"), QString()},
        {u("*"), QString()},  // no pattern: taken as typed
    };
    for (const Case& c : cases) {
        const PupilNameError error = checkPupilName(c.typed, existing);
        EXPECT_EQ(pupilNameErrorText(error), c.expected) << c.typed.toStdString();
        EXPECT_EQ(error == PupilNameError::None, c.expected.isEmpty()) << c.typed.toStdString();
    }
    EXPECT_EQ(trimPupilName(u(" \u3000小 明 ")), u("小 明"));
}

TEST(PupilNames, ChineseCollationOrder) {
    QStringList names = {u("张三"), u("王五"), u("李四"), u("Bob"), u("ann")};
    sortPupilNames(names);
    // Chinese first, by pinyin (li, wang, zhang), then Latin letters whatever their case.
    EXPECT_EQ(names, QStringList({u("李四"), u("王五"), u("张三"), u("ann"), u("Bob")}));
}

class PupilFolders : public ::testing::Test {
  protected:
    void SetUp() override { base.mkdir(u("job")); }
    QString job(const QString& relative = QString()) const {
        return base.file(relative.isEmpty() ? u("job") : u("job/") + relative);
    }
    static mode_t modeOf(const QString& path) {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
    }
    TempBase base;
};

TEST_F(PupilFolders, ListsRealFoldersWithPupilNamesOnly) {
    base.mkdir(u("job/张三"));
    base.mkdir(u("job/李四"));
    base.mkdir(u("job/.outbox"));  // hidden: never a pupil
    base.write(u("job/王五"), "a file");
    base.write(u("job/2003-5-12-第1次.xl"), "record");
    QFile::link(job(u("张三")), job(u("赵六")));  // a link to a folder is no pupil
    // A name that is not UTF-8 (GBK bytes of 小明) is passed over, not misread.
    ASSERT_EQ(::mkdir((QFile::encodeName(job()) + "/\xd0\xa1\xc3\xf7").constData(), 0700), 0);
    EXPECT_EQ(listPupils(base.path()), QStringList({u("李四"), u("张三")}));

    TempBase empty;
    EXPECT_TRUE(listPupils(empty.path()).isEmpty());  // no job folder
}

TEST_F(PupilFolders, WhereRecordsReviewAndViewerGo) {
    const QString b = base.path();
    struct Case {
        std::optional<QString> pupil;
        bool folderExists;
        QString records;
        QString viewer;
    };
    const Case cases[] = {
        {std::nullopt, false, b + u("/job"), b + u("/job")},
        {u("小明"), true, b + u("/job/小明"), b + u("/job/小明")},
        // Not made yet: records go there, the viewer starts in the job folder.
        {u("小红"), false, b + u("/job/小红"), b + u("/job")},
    };
    for (const Case& c : cases) {
        if (c.folderExists) base.mkdir(u("job/") + *c.pupil);
        EXPECT_EQ(recordFolder(b, c.pupil), c.records);
        EXPECT_EQ(viewerStartFolder(b, c.pupil), c.viewer);
    }
    // A link at the pupil's name is not where the viewer starts.
    QFile::link(QDir::tempPath(), job(u("小刚")));
    EXPECT_EQ(viewerStartFolder(b, u("小刚")), b + u("/job"));

    // Records in a pupil's folder are named and numbered as in the job folder.
    base.write(u("job/小明/2003-5-12-第1次.xl"), "x");
    base.write(u("job/2003-5-12-第2次.xl"), "x");  // the job folder's own numbers do not count
    EXPECT_EQ(recordPathIn(job(u("小明")), QDate(2003, 5, 12)), job(u("小明/2003-5-12-第2次.xl")));
    EXPECT_EQ(recordPathIn(job(u("小红")), QDate(2003, 5, 12)), job(u("小红/2003-5-12-第1次.xl")));
}

TEST_F(PupilFolders, ReviewReadsTheGivenFolderOnly) {
    base.write(u("data/201.tm"), "1+1=\r\n2+2=\r\n3+3=\r\n");
    base.write(u("data/201.da"), "2\r\n4\r\n6\r\n");
    base.write(u("job/2003-5-11-第1次.xl"), countRecord({{"1+1=", 3, false}}, 9));
    base.write(u("job/小明/2003-5-11-第1次.xl"), countRecord({{"2+2=", 5, false}}, 9));
    base.write(u("job/小红/2003-5-11-第1次.xl"), countRecord({{"3+3=", 7, false}}, 9));
    struct Case {
        QString folder;
        QByteArray question;
    };
    const Case cases[] = {{u("job"), "1+1="}, {u("job/小明"), "2+2="}, {u("job/小红"), "3+3="}};
    for (const Case& c : cases) {
        const ReviewSet set = buildReviewSet(base.path(), base.file(c.folder));
        EXPECT_EQ(set.questions, Rows({c.question})) << c.folder.toStdString();
    }
    EXPECT_TRUE(buildReviewSet(base.path(), job(u("小刚"))).questions.isEmpty());  // missing
}

TEST_F(PupilFolders, OwnFolderIsMadePrivateAndKept) {
    const mode_t oldMask = ::umask(0);  // even a umask that would leave it open
    const QString folder = job(u("小明"));
    const QString record = folder + u("/2003-5-12-第1次.xl");
    EXPECT_EQ(errorOf([&] { preparePupilFolder(folder, record); }), u("<no error>"));
    ::umask(oldMask);
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    EXPECT_EQ(modeOf(folder) & 07777, 0700u);
    // Already there and this account's: kept as it is.
    ::chmod(QFile::encodeName(folder).constData(), 0750);
    EXPECT_EQ(errorOf([&] { preparePupilFolder(folder, record); }), u("<no error>"));
    EXPECT_EQ(modeOf(folder) & 07777, 0750u);
    EXPECT_EQ(errorOf([&] { checkPupilFolderOwner(base.path(), u("小明")); }), u("<no error>"));
    EXPECT_EQ(errorOf([&] { checkPupilFolderOwner(base.path(), u("小红")); }), u("<no error>"));
}

TEST_F(PupilFolders, LinkOrFileAtTheNameFailsTheSaveAndIsNotFollowed) {
    TempBase elsewhere;
    QFile::link(elsewhere.path(), job(u("小明")));
    base.write(u("job/小红"), "a file");
    for (const QString& name : {u("小明"), u("小红")}) {
        const QString record = job(name) + u("/2003-5-12-第1次.xl");
        EXPECT_EQ(errorOf([&] { preparePupilFolder(job(name), record); }),
                  u("Cannot create file ") + record);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_TRUE(S_ISLNK(modeOf(job(u("小明")))));
    EXPECT_EQ(base.read(u("job/小红")), "a file");
}

TEST_F(PupilFolders, ReadOnlyJobFolderFailsTheSave) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    ::chmod(QFile::encodeName(job()).constData(), 0500);
    const QString record = job(u("小明/2003-5-12-第1次.xl"));
    const QString error = errorOf([&] { preparePupilFolder(job(u("小明")), record); });
    ::chmod(QFile::encodeName(job()).constData(), 0700);
    EXPECT_EQ(error, u("Cannot create file ") + record);
}

TEST_F(PupilFolders, AnotherAccountsFolderIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another account";
    TempBase elsewhere;
    base.mkdir(u("job/小明"));
    QFile::link(elsewhere.path(), job(u("小红")));
    const QByteArray folder = QFile::encodeName(job(u("小明")));
    const QByteArray link = QFile::encodeName(job(u("小红")));
    ASSERT_EQ(::lchown(folder.constData(), 65534, 65534), 0);
    ASSERT_EQ(::lchown(link.constData(), 65534, 65534), 0);
    for (const QString& name : {u("小明"), u("小红")}) {
        EXPECT_EQ(errorOf([&] { checkPupilFolderOwner(base.path(), name); }),
                  u("练习者文件夹“") + name + u("”属于另一个账户，不能保存记录。"));
        const QString record = job(name) + u("/2003-5-12-第1次.xl");
        EXPECT_EQ(errorOf([&] { preparePupilFolder(job(name), record); }),
                  u("Cannot create file ") + record);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(PupilSettingsFile, DefaultAccountMakesTheLoginNameThePupil) {
    struct Case {
        QByteArray conf;  // empty: no file
        bool accountIsPupil;
    };
    const Case cases[] = {
        {QByteArray(), false},
        {"[pupils]\ndefault=account\n", true},
        {"[pupils]\r\ndefault = account\r\n", true},
        {"[pupils]\ndefault=none\n", false},
        {"[other]\ndefault=account\n", false},
        {"not an ini file at all \x01\xff", false},
    };
    for (const Case& c : cases) {
        TempBase base;
        if (!c.conf.isNull()) base.write(u("numora.conf"), c.conf);
        const PupilSettings settings = readPupilSettings(base.path());
        EXPECT_EQ(settings.accountIsPupil, c.accountIsPupil) << c.conf.toStdString();

        PupilChoice choice;
        choice.startWith(settings, u("pupil1"));
        EXPECT_EQ(choice.decided(), c.accountIsPupil);
        EXPECT_EQ(choice.pupil(),
                  c.accountIsPupil ? std::optional<QString>(u("pupil1")) : std::nullopt);
    }
    // A login name that breaks the name rules chooses nothing; the log-in then asks.
    PupilChoice choice;
    choice.startWith({true}, u(".hidden"));
    EXPECT_FALSE(choice.decided());
    EXPECT_FALSE(accountLoginName().isEmpty());
}

TEST(PupilChoiceState, LastPupilOutlivesNoPupil) {
    PupilChoice choice;
    EXPECT_FALSE(choice.decided());
    choice.choose(u("小明"));
    choice.choose(std::nullopt);
    EXPECT_TRUE(choice.decided());
    EXPECT_FALSE(choice.pupil());
    EXPECT_EQ(choice.lastChosen(), u("小明"));
}

}  // namespace
}  // namespace numora::test
