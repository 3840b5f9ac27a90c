/*
 * Checks writeRowsFile and writeFileAtomically: a round trip through readRowsFile, the "Cannot
 * create file" message naming the path, and an old file left whole when a save fails. Symbolic
 * links in folders other accounts can write are refused, whether they sit at the name, are swapped
 * in while saving, or stand for a folder on the way. Links in private folders are followed. A
 * replaced file keeps its mode and a new one follows the umask. After each save no temporary file
 * may remain in the folder.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <thread>

#include "base/text.h"
#include "byte_checks.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "test_support.h"

namespace numora::test {
namespace {

TEST(FileWriter, RoundTripsAndReplacesTheOldContent) {
    TempBase base;
    const QString path = base.file(QStringLiteral("bank.tm"));
    base.write(QStringLiteral("bank.tm"), RAW("old old old old old\r\n"));
    // The cases cover an empty row, a row from gbk, spaces, a single empty row, two empty rows and
    // no rows; each is shorter than the old content, so any leftover tail would show.
    const QList<Rows> cases = {{"1+2=", "", gbk("3×4="), " x "}, {""}, {"", ""}, {}};
    for (const Rows& rows : cases) {
        SCOPED_TRACE(show(rows));
        writeRowsFile(path, rows);
        EXPECT_EQ(base.read(QStringLiteral("bank.tm")), joinRows(rows));
        EXPECT_EQ(show(readRowsFile(path)), show(rows));
    }
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Files), QStringList{"bank.tm"})
        << "no temporary file left";
}

TEST(FileWriter, FailureNamesThePath) {
    TempBase base;
    base.mkdir(QStringLiteral("folder"));
    for (const QString& path :
         {base.file(QStringLiteral("missing/bank.tm")), base.file(QStringLiteral("folder"))}) {
        SCOPED_TRACE(path.toStdString());
        expectAppError([&] { writeRowsFile(path, {"1"}); },
                       QStringLiteral("Cannot create file ") + path);
    }
    EXPECT_TRUE(QFileInfo(base.file(QStringLiteral("folder"))).isDir());
}

TEST(FileWriter, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    // Permission checks do not stop root, so the write would not fail.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempBase base;
    base.write(QStringLiteral("ro/bank.da"), RAW("5\r\n"));
    const QString folder = base.file(QStringLiteral("ro"));
    // Read and search only: no file can be created in the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QString path = base.file(QStringLiteral("ro/bank.da"));
    expectAppError([&] { writeRowsFile(path, {"6"}); },
                   QStringLiteral("Cannot create file ") + path);
    // Write permission is given back after the failed save, and the old bytes are then checked.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(base.read(QStringLiteral("ro/bank.da")), RAW("5\r\n"));
}

// Lowers the largest file size this process may write, so that a save fails half-way even
// for root; SIGXFSZ is ignored meanwhile so the write fails instead of ending the process.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered and the hard limit is kept, so the destructor may raise it
    // back; m_ok is false if setrlimit refuses.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit and the handler are both put back, so later tests write without a size cap.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

TEST(FileWriter, FailedSaveLeavesTheExistingFileWhole) {
    TempBase base;
    const QByteArray old = joinRows({"1+2=", "3×4="});
    base.write(QStringLiteral("data/bank.tm"), old);
    const QString path = base.file(QStringLiteral("data/bank.tm"));
    // 20000 rows of 20 characters are at least 400,000 bytes, far past the 4096-byte limit.
    const Rows big(20000, QByteArray("123456789+987654321="));

    bool threw = false;
    {
        // The scope lifts the limit before the file is read back and the folder listed.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        try {
            writeRowsFile(path, big);
        } catch (const AppError& e) {
            threw = true;
            EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(base.read(QStringLiteral("data/bank.tm")), old);
    EXPECT_EQ(QDir(base.file(QStringLiteral("data"))).entryList(QDir::Files),
              QStringList{"bank.tm"})
        << "the half-written temporary file must be gone";
}

// ---- links planted by other accounts ---------------------------------------------------------

mode_t modeOf(const QString& path) {
    // lstat looks at the link itself; 07777 keeps setuid, setgid and sticky bits; 0 means lstat
    // failed.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool isLink(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

void setMode(const QString& path, mode_t mode) {
    // chmod follows a link, so it must be given the folder itself.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Every entry of a folder, hidden ones included: a temporary file left behind shows here.
QStringList entries(const QString& folder) {
    // Hidden and system entries are included so that a temporary file left behind would be listed.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder other accounts can write, as the package's job/ (1777) and make/ (2775) are.
struct SharedFolder {
    const char* label;
    mode_t mode;
};
// Each mode lets an account other than the owner create entries: everyone, everyone under the
// sticky bit, the group with setgid, or others alone.
const SharedFolder kSharedFolders[] = {{"world-writable", 0777},
                                       {"sticky", 01777},
                                       {"group-writable", 02775},
                                       {"other-writable", 0703}};

// One link points at an existing file of another folder and one at a name that does not exist;
// both must be refused, left as links, and neither target written or created.
TEST(FileWriterLinks, LinkAtTheNameInASharedFolderIsRefusedAndNothingIsWritten) {
    for (const SharedFolder& folder : kSharedFolders) {
        SCOPED_TRACE(folder.label);
        TempBase base;
        base.write(QStringLiteral("victim/.bash_login"), "theirs\r\n");
        base.mkdir(QStringLiteral("shared"));
        const QString shared = base.file(QStringLiteral("shared"));
        setMode(shared, folder.mode);
        const QString victim = base.file(QStringLiteral("victim/.bash_login"));
        const QString dangling = base.file(QStringLiteral("victim/new.sh"));
        const QString toFile = base.file(QStringLiteral("shared/成绩汇总.csv"));
        const QString toNothing = base.file(QStringLiteral("shared/other.csv"));
        ASSERT_TRUE(QFile::link(victim, toFile));
        ASSERT_TRUE(QFile::link(dangling, toNothing));

        for (const QString& path : {toFile, toNothing}) {
            SCOPED_TRACE(path.toStdString());
            expectAppError([&] { writeFileAtomically(path, "table\r\n"); },
                           QStringLiteral("Cannot create file ") + path);
            EXPECT_TRUE(isLink(path));
        }
        EXPECT_EQ(base.read(QStringLiteral("victim/.bash_login")), QByteArray("theirs\r\n"));
        EXPECT_FALSE(QFileInfo::exists(dangling)) << "written through the dangling link";
        // Only the two links remain in the folder.
        EXPECT_EQ(entries(shared), (QStringList{QStringLiteral("other.csv"), u("成绩汇总.csv")}))
            << "temporary file left";

        // A plain name there is written, and written again, as anywhere else.
        const QString plain = base.file(QStringLiteral("shared/plain.csv"));
        // Creating a plain file and then replacing it both work in a shared folder.
        writeFileAtomically(plain, "one\r\n");
        writeFileAtomically(plain, "two\r\n");
        EXPECT_EQ(base.read(QStringLiteral("shared/plain.csv")), QByteArray("two\r\n"));
        EXPECT_FALSE(isLink(plain));
        // The mode is reset before the next case.
        setMode(shared, 0755);
    }
}

// A thread keeps removing the name and planting a link there while 300 saves run; each save may
// succeed or be refused, but the file the link points to must never change.
TEST(FileWriterLinks, LinkSwappedInWhileSavingIsNeverWrittenThrough) {
    TempBase base;
    base.write(QStringLiteral("victim.txt"), "theirs\r\n");
    base.mkdir(QStringLiteral("shared"));
    setMode(base.file(QStringLiteral("shared")), 01777);
    const QByteArray victim = QFile::encodeName(base.file(QStringLiteral("victim.txt")));
    const QString path = base.file(QStringLiteral("shared/成绩汇总.csv"));
    const QByteArray native = QFile::encodeName(path);

    std::atomic<bool> stop{false};
    std::thread planter([&] {
        // symlink fails while a file is at the name, so the link appears only in the gaps after
        // unlink.
        while (!stop) {
            ::unlink(native.constData());
            ::symlink(victim.constData(), native.constData());
        }
    });
    int saved = 0;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        try {
            writeFileAtomically(path, "table " + QByteArray::number(i) + "\r\n");
            ++saved;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
            ++refused;
        }
    }
    stop = true;
    planter.join();
    EXPECT_EQ(base.read(QStringLiteral("victim.txt")), QByteArray("theirs\r\n"));
    // Any other exception would leave the loop, so every attempt ended either saved or refused.
    EXPECT_EQ(saved + refused, 300);
    const QStringList left = entries(base.file(QStringLiteral("shared")));
    // At most the name itself, a saved file or a planted link, remains in the folder.
    EXPECT_LE(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(left.isEmpty() || left.first() == u("成绩汇总.csv"))
        << "temporary file left: " << left.join(' ').toStdString();
}

TEST(FileWriterLinks, LinksInPrivateFoldersLeadTheWayAsThePackageLaysThemOut) {
    // The package's layout: data/ belongs to root alone and its make.tm links into make/,
    // which the group may write.
    TempBase base;
    base.write(QStringLiteral("var/make/make.tm"), "old\r\n");
    base.mkdir(QStringLiteral("lib/data"));
    const QString make = base.file(QStringLiteral("var/make"));
    setMode(make, 02775);
    // The relative target is resolved from lib/data: ../../var/make/make.tm leads to the real file
    // in the group-writable make folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../var/make/make.tm"),
                            base.file(QStringLiteral("lib/data/make.tm"))));
    // The program's folder reaches data/ through a link of its own, as /usr/lib/numora does.
    ASSERT_TRUE(QFile::link(base.file(QStringLiteral("lib")), base.file(QStringLiteral("app"))));
    const QString bank = base.file(QStringLiteral("app/data/make.tm"));

    // The save goes through both links: the data in var/make is replaced and the link in lib/data
    // stays a link.
    writeFileAtomically(bank, "new\r\n");
    EXPECT_EQ(base.read(QStringLiteral("var/make/make.tm")), QByteArray("new\r\n"));
    EXPECT_TRUE(isLink(base.file(QStringLiteral("lib/data/make.tm"))));
    EXPECT_EQ(entries(make), QStringList{QStringLiteral("make.tm")});

    // A link another account plants in make/ is refused there.
    base.write(QStringLiteral("victim.txt"), "theirs\r\n");
    // The final file in the group-writable folder is now a link, which is refused even though the
    // path up to it passes only private links.
    ASSERT_TRUE(QFile::remove(base.file(QStringLiteral("var/make/make.tm"))));
    ASSERT_TRUE(QFile::link(base.file(QStringLiteral("victim.txt")),
                            base.file(QStringLiteral("var/make/make.tm"))));
    expectAppError([&] { writeFileAtomically(bank, "planted\r\n"); },
                   QStringLiteral("Cannot create file ") + bank);
    EXPECT_EQ(base.read(QStringLiteral("victim.txt")), QByteArray("theirs\r\n"));
    EXPECT_EQ(entries(make), QStringList{QStringLiteral("make.tm")});
}

TEST(FileWriterLinks, LinkToAFolderInASharedFolderIsNotFollowed) {
    TempBase base;
    base.mkdir(QStringLiteral("shared"));
    base.mkdir(QStringLiteral("theirs"));
    setMode(base.file(QStringLiteral("shared")), 01777);
    ASSERT_TRUE(
        QFile::link(base.file(QStringLiteral("theirs")), base.file(QStringLiteral("shared/sub"))));
    const QString path = base.file(QStringLiteral("shared/sub/成绩汇总.csv"));
    expectAppError([&] { writeFileAtomically(path, "table\r\n"); },
                   QStringLiteral("Cannot create file ") + path);
    EXPECT_TRUE(entries(base.file(QStringLiteral("theirs"))).isEmpty());
}

// In a folder no other account can write, a link at the name is followed: its target takes the new
// bytes and the link stays in place.
TEST(FileWriterLinks, LinkAtTheNameInAPrivateFolderIsFollowed) {
    TempBase base;
    base.write(QStringLiteral("target.csv"), "old\r\n");
    const QString link = base.file(QStringLiteral("mine.csv"));
    ASSERT_TRUE(QFile::link(base.file(QStringLiteral("target.csv")), link));
    writeFileAtomically(link, "new\r\n");
    EXPECT_EQ(base.read(QStringLiteral("target.csv")), QByteArray("new\r\n"));
    EXPECT_TRUE(isLink(link));
}

// ---- permissions ------------------------------------------------------------------------------

class Umask {
  public:
    // umask returns the mask it replaces, which the destructor puts back.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

  private:
    mode_t m_old;
};

TEST(FileWriterMode, ReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    TempBase base;
    const QString path = base.file(QStringLiteral("bank.tm"));
    // Its owner keeps the right to write what it writes.
    const std::pair<mode_t, mode_t> kept[] = {
        {0600, 0600}, {0640, 0640}, {0666, 0666}, {0777, 0777}, {0444, 0644}};
    const Umask mask(022);
    for (const auto& [before, after] : kept) {
        SCOPED_TRACE(before);
        base.write(QStringLiteral("bank.tm"), "old\r\n");
        setMode(path, before);
        writeFileAtomically(path, "new\r\n");
        EXPECT_EQ(modeOf(path), after);
        EXPECT_EQ(base.read(QStringLiteral("bank.tm")), QByteArray("new\r\n"));
    }
    // The file is removed first, so the save creates it: 0666 with umask 022 gives 0644, with 077
    // gives 0600.
    for (const auto& [umask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}}) {
        SCOPED_TRACE(umask);
        // The inner mask covers one pass and brings back 022 at its end.
        const Umask other(umask);
        ASSERT_TRUE(QFile::remove(path));
        writeFileAtomically(path, "new\r\n");
        EXPECT_EQ(modeOf(path), mode);
    }
}

}  // namespace
}  // namespace numora::test
