/*
 * Checks readFileBytes and readRowsFile on paths that are missing, are folders or are not regular
 * files; each must fail with "Cannot open file" followed by the path. Also checks how a byte limit
 * bounds a read. Each test works in its own TempBase.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "byte_checks.h"
#include "files/regular_file.h"
#include "test_support.h"

namespace numora::test {
namespace {

TEST(RegularFileRead, MissingFileOrFolderNamesThePath) {
    TempBase base;
    base.mkdir(QStringLiteral("data"));
    for (const QString& path :
         {base.file(QStringLiteral("data/none.tm")), base.file(QStringLiteral("data")),
          base.file(QStringLiteral("nodir/x.da"))}) {
        SCOPED_TRACE(path.toStdString());
        // A missing file, a folder and a file in a missing folder all report the same message.
        expectAppError([&] { readRowsFile(path); }, QStringLiteral("Cannot open file ") + path);
    }
}

TEST(RegularFileRead, AnythingButARegularFileIsRefusedAtOnce) {
    TempBase base;
    base.mkdir(QStringLiteral("data"));
    // A pipe with no writer would block an ordinary open; /dev/zero never ends.
    const QString fifo = makeFifo(base, QStringLiteral("data/pipe.tm"));
    const QString socket = makeSocketFile(base, QStringLiteral("data/sock.tm"));
    ASSERT_FALSE(fifo.isEmpty());
    ASSERT_FALSE(socket.isEmpty());
    // A symlink to the pipe is refused as well, so the check applies to what the link points at.
    ASSERT_TRUE(QFile::link(fifo, base.file(QStringLiteral("data/link.tm"))));
    const QString cases[] = {fifo, socket, base.file(QStringLiteral("data/link.tm")),
                             QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        expectAppError([&] { readFileBytes(path); }, QStringLiteral("Cannot open file ") + path);
        // Passing a limit changes nothing, because these files are refused before any read.
        expectAppError([&] { readFileBytes(path, 16); },
                       QStringLiteral("Cannot open file ") + path);
    }
}

// A limit reads at most limit + 1 bytes, enough to tell that a file goes past it. Limit 4 gives
// "01234", limit 9 still gives all ten bytes, limit 0 gives "0", and -1 reads everything. A
// symlink to a regular file is followed.
TEST(RegularFileRead, LimitReadsOneByteMoreAtMost) {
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

}  // namespace
}  // namespace numora::test
