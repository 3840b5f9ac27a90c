/*
 * Checks the row reader and writer. Bytes split into rows at CR, LF or CRLF, and a NUL ends all
 * content. Whole files are read only when they are regular files, and a read limit stops one byte
 * past it. Rows are written each ended by CRLF, and a failed save leaves the old file whole. Line
 * ends are normalized, and backslash names are joined onto a base folder. One table of split cases
 * runs through both splitRows and readRowsFile, so the in-memory and on-disk paths must agree.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "files/text_rows.h"
#include "platform/app_error.h"
#include "test_support.h"

namespace numora::test {
namespace {

// Builds from an explicit length, so bytes after an embedded NUL are kept rather than cut at the
// first NUL.
QByteArray bytes(const char* s, size_t n) {
    return QByteArray(s, static_cast<qsizetype>(n));
}
// sizeof counts the literal's terminating NUL, hence the minus one: RAW("a\0b") holds 3 bytes and
// RAW("\r\n") holds 2. It only works on string literals, not on pointers.
#define RAW(literal) bytes(literal, sizeof(literal) - 1)

// Escapes CR, LF and NUL, so a failed comparison tells "\r\n" from "\n" and shows where a NUL
// stood; every other byte is copied raw.
std::string show(const QByteArray& b) {
    std::string out;
    for (char c : b) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// Renders rows as { "a" "" "b" }, so empty rows and differences in row count stay visible in a
// failure message.
std::string show(const Rows& rows) {
    std::string out = "{";
    for (const QByteArray& r : rows) out += " \"" + show(r) + "\"";
    return out + " }";
}

// Fails the test when f returns normally and compares the message when it throws AppError; an
// exception of any other type is not caught here.
template <typename F>
void expectAppError(F&& f, const QString& message) {
    try {
        f();
        // A non-fatal failure, so a loop over several paths goes on with the remaining ones.
        ADD_FAILURE() << "no error; expected " << message.toStdString();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), message);
    }
}

// ---- reading ------------------------------------------------------------------------------

struct SplitCase {
    // Names the generated test instance and is all that PrintTo shows.
    const char* label;
    QByteArray content;
    Rows rows;
};

// Lets gtest print only the label when it reports a parameter, instead of dumping the case's
// bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class TextRowsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextRowsSplit, SplitsContentAndFileAlike) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(show(splitRows(c.content)), show(c.rows));

    // The same bytes written to a file must give the same rows through readRowsFile as through
    // splitRows.
    TempBase base;
    base.write(QStringLiteral("rows.txt"), c.content);
    EXPECT_EQ(show(readRowsFile(base.file(QStringLiteral("rows.txt")))), show(c.rows));
}

// A CR followed by LF is one line end, while an LF followed by CR is two, so "a\n\rb" gives a, "",
// b. A final line end adds no empty row, but "\n\n\r" still gives three empty rows. From the first
// NUL on, everything is dropped, even between CR and LF: "a\r\0\nb" keeps only a. Bytes that are
// no ASCII are kept as they are. The lambda names each instance after its label.
INSTANTIATE_TEST_SUITE_P(
    Table, TextRowsSplit,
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

// A missing file, a path that is a folder and a file in a missing folder all fail with the same
// message naming the path.
TEST(TextRowsRead, MissingFileOrFolderNamesThePath) {
    TempBase base;
    base.mkdir(QStringLiteral("data"));
    for (const QString& path :
         {base.file(QStringLiteral("data/none.tm")), base.file(QStringLiteral("data")),
          base.file(QStringLiteral("nodir/x.da"))}) {
        SCOPED_TRACE(path.toStdString());
        expectAppError([&] { readRowsFile(path); }, QStringLiteral("Cannot open file ") + path);
    }
}

// Each special path must be refused both without a limit and with a limit of 16. The link to the
// fifo is refused too, while a link to a regular file is read (see the next test), so the check is
// made on the link's target.
TEST(TextRowsRead, AnythingButARegularFileIsRefusedAtOnce) {
    TempBase base;
    base.mkdir(QStringLiteral("data"));
    // A pipe with no writer would block an ordinary open; /dev/zero never ends.
    const QString fifo = makeFifo(base, QStringLiteral("data/pipe.tm"));
    const QString socket = makeSocketFile(base, QStringLiteral("data/sock.tm"));
    // Stops the test rather than run the cases on an empty path.
    ASSERT_FALSE(fifo.isEmpty());
    ASSERT_FALSE(socket.isEmpty());
    ASSERT_TRUE(QFile::link(fifo, base.file(QStringLiteral("data/link.tm"))));
    const QString cases[] = {fifo, socket, base.file(QStringLiteral("data/link.tm")),
                             QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        expectAppError([&] { readFileBytes(path); }, QStringLiteral("Cannot open file ") + path);
        expectAppError([&] { readFileBytes(path, 16); },
                       QStringLiteral("Cannot open file ") + path);
    }
}

// A limit of n returns at most n+1 bytes, so a caller can tell a file longer than the limit. For
// the ten-byte file, limit 4 gives "01234", limit 9 gives all ten bytes and limit 10 gives the
// same ten. Limit 0 gives one byte, and a negative limit reads everything.
TEST(TextRowsRead, LimitReadsOneByteMoreAtMost) {
    TempBase base;
    base.write(QStringLiteral("ten"), "0123456789");
    base.write(QStringLiteral("empty"), "");
    base.write(QStringLiteral("2003-5-12-第1次.xl"), "0123456789");
    ASSERT_TRUE(QFile::link(base.file(QStringLiteral("ten")), base.file(QStringLiteral("link"))));
    struct Case {
        const char* file;
        qint64 limit;
        QByteArray expected;
    };
    const Case cases[] = {
        {"ten", -1, "0123456789"}, {"ten", 10, "0123456789"}, {"ten", 9, "0123456789"},
        {"ten", 4, "01234"},       {"ten", 0, "0"},           {"empty", 0, ""},
        {"empty", -1, ""},         {"link", 3, "0123"},       {"link", -1, "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(readFileBytes(base.file(QString::fromUtf8(c.file)), c.limit), c.expected);
    }
}

// ---- writing ------------------------------------------------------------------------------

TEST(TextRowsWrite, JoinRowsEndsEveryRowWithCrLf) {
    // An empty list gives no bytes, but one empty row gives a lone CRLF, so {} and {""} differ on
    // disk and read back differently.
    EXPECT_EQ(joinRows({}), QByteArray());
    EXPECT_EQ(joinRows({""}), RAW("\r\n"));
    EXPECT_EQ(joinRows({"a", "", "b"}), RAW("a\r\n\r\nb\r\n"));
    EXPECT_EQ(joinRows({gbk("3×4="), "x"}), gbk("3×4=\r\nx\r\n"));
}

// The old content is longer than every case, so bytes left over from an earlier write would show
// in the comparison.
TEST(TextRowsWrite, RoundTripsAndReplacesTheOldContent) {
    TempBase base;
    const QString path = base.file(QStringLiteral("bank.tm"));
    base.write(QStringLiteral("bank.tm"), RAW("old old old old old\r\n"));
    const QList<Rows> cases = {{"1+2=", "", gbk("3×4="), " x "}, {""}, {"", ""}, {}};
    for (const Rows& rows : cases) {
        SCOPED_TRACE(show(rows));
        writeRowsFile(path, rows);
        EXPECT_EQ(base.read(QStringLiteral("bank.tm")), joinRows(rows));
        EXPECT_EQ(show(readRowsFile(path)), show(rows));
    }
    // Only bank.tm may remain, so whatever the save writes first must end up as bank.tm or be
    // removed.
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Files), QStringList{"bank.tm"})
        << "no temporary file left";
}

// Both a file in a missing folder and a path that is a folder fail with "Cannot create file"; the
// folder must still be there afterwards.
TEST(TextRowsWrite, FailureNamesThePath) {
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

TEST(TextRowsWrite, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    // Root writes despite folder permissions, so this test can only check its point for other
    // accounts.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempBase base;
    base.write(QStringLiteral("ro/bank.da"), RAW("5\r\n"));
    const QString folder = base.file(QStringLiteral("ro"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QString path = base.file(QStringLiteral("ro/bank.da"));
    expectAppError([&] { writeRowsFile(path, {"6"}); },
                   QStringLiteral("Cannot create file ") + path);
    // Write access is given back before the comparison, so the temporary folder can be removed
    // afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(base.read(QStringLiteral("ro/bank.da")), RAW("5\r\n"));
}

// Lowers the largest file size this process may write, so that a save fails half-way even
// for root; SIGXFSZ is ignored meanwhile so the write fails instead of ending the process.
class FileSizeLimit {
  public:
    // Saves the old limit and handler so the destructor can restore both. Only the soft limit is
    // lowered and the hard one kept, so the process may raise the limit again. ok() reports
    // whether lowering worked.
    explicit FileSizeLimit(rlim_t bytes) {
        // The result of getrlimit is not checked; m_old stays zeroed if it fails.
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Lifts the limit before restoring the old handler, so no SIGXFSZ arrives under the default
    // action in between.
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

TEST(TextRowsWrite, FailedSaveLeavesTheExistingFileWhole) {
    TempBase base;
    const QByteArray old = joinRows({"1+2=", "3×4="});
    base.write(QStringLiteral("data/bank.tm"), old);
    const QString path = base.file(QStringLiteral("data/bank.tm"));
    // 20000 rows of 20 bytes plus CRLF come to 440000 bytes, far past the 4096-byte limit, so the
    // write fails part-way. The old two-row file is far below the limit.
    const Rows big(20000, QByteArray("123456789+987654321="));

    bool threw = false;
    {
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

// ---- line ends for text boxes and paths -----------------------------------------------------

TEST(TextRowsNormalize, EveryLineEndBecomesCrLfAndNulCuts) {
    // A lone CR or LF becomes CRLF, an existing CRLF stays, and LF then CR is two ends. "\r\r\n\n"
    // is a CR, a CRLF and an LF, which gives three CRLFs. Content from a NUL on is dropped.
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
    for (const auto& [in, out] : cases)
        EXPECT_EQ(show(normalizeLineEnds(in)), show(out)) << show(in);
}

// Backslashes become slashes, and a base ending in a slash gets no second one; a relative base
// works the same way.
TEST(TextRowsPath, JoinsBaseAndBackslashName) {
    EXPECT_EQ(joinPath(QStringLiteral("/opt/numora"), "\\data\\201.tm"),
              QStringLiteral("/opt/numora/data/201.tm"));
    EXPECT_EQ(joinPath(QStringLiteral("/opt/numora/"), "\\data\\201.tm"),
              QStringLiteral("/opt/numora/data/201.tm"));
    EXPECT_EQ(joinPath(QStringLiteral("base"), "\\job\\a.txt"), QStringLiteral("base/job/a.txt"));
}

}  // namespace
}  // namespace numora::test
