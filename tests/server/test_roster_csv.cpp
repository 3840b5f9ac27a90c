// Reading a roster file, without a server.

#include <gtest/gtest.h>

#include "net/roster_csv.h"

using namespace numora::net;

namespace {

struct RosterCase {
    const char* what;
    QByteArray bytes;
    QStringList entries;      // "class/pupil" of the rows taken
    QList<int> problemLines;  // lines reported
};

// Joining class and pupil with a slash lets one list comparison check both fields and their order.
QString entryText(const RosterEntry& e) {
    return e.className + QLatin1Char('/') + e.pupil;
}

// Hands the literal's bytes to the parser untouched, so the BOM, CR LF and UTF-8 text arrive as
// the file would hold them.
QByteArray u8(const char* text) {
    return QByteArray(text);
}

}  // namespace

TEST(RosterCsv, RowsAndProblemsByLine) {
    const QList<RosterCase> cases{
        {"LF, no BOM",
         u8("班级,姓名\n一班,小明\n一班,小红\n"),
         {QString::fromUtf8("一班/小明"), QString::fromUtf8("一班/小红")},
         {}},
        {"BOM, CR LF, no final line end",
         u8("\xEF\xBB\xBF班级,姓名\r\n一班,小明"),
         {QString::fromUtf8("一班/小明")},
         {}},
        {"blanks trimmed, blank rows passed over",
         u8("班级,姓名\n\n 一班 ,\t小明 \n\n"),
         {QString::fromUtf8("一班/小明")},
         {}},
        {"quoted comma and quote kept",
         u8("班级,姓名\n\"一,班\",\"小\"\"明\"\n"),
         {QString::fromUtf8("一,班/小\"明")},
         {}},
        {"16 characters fit, 17 do not",
         u8("班级,姓名\n一班,一二三四五六七八九十一二三四五六\n一班,"
            "一二三四五六七八九十一二三四五六七\n"),
         {QString::fromUtf8("一班/一二三四五六七八九十一二三四五六")},
         {3}},
        {"slash, backslash, leading dot, control",
         u8("班级,姓名\n一班,a/b\n一班,a\\b\n一班,.x\n一班,a\x01"
            "b\n"),
         {},
         {2, 3, 4, 5}},
        {"same pupil twice in a class, fine in another class",
         u8("班级,姓名\n一班,小明\n二班,小明\n一班, 小明\n"),
         {QString::fromUtf8("一班/小明"), QString::fromUtf8("二班/小明")},
         {4}},
        {"line end inside quotes counts", u8("班级,姓名\n一班,\"小\n明\"\n一班,\n"), {}, {2, 4}},
        {"unknown column in the header",
         u8("班级,姓名,学号\n一班,小明\n"),
         {QString::fromUtf8("一班/小明")},
         {1}},
        {"other header", u8("class,name\n一班,小明\n"), {QString::fromUtf8("一班/小明")}, {1}},
        {"extra field in a row", u8("班级,姓名\n一班,小明,9\n"), {}, {2}},
        {"empty file", u8(""), {}, {1}},
        {"not UTF-8 (GBK)",
         QByteArray("班级,姓名\n").append("\xd2\xbb\xb0\xe0,\xd0\xa1\n"),
         {},
         {2}},
        {"unclosed quote", u8("班级,姓名\n一班,\"小明\n"), {}, {2}},
    };
    // Only the entries and the problem line numbers are compared, not the problems' texts.
    for (const RosterCase& c : cases) {
        const ParsedRoster parsed = parseRosterCsv(c.bytes);
        QStringList entries;
        for (const RosterEntry& e : parsed.entries) entries.append(entryText(e));
        QList<int> lines;
        for (const RosterProblem& p : parsed.problems) lines.append(p.line);
        // The case's description is printed with a failure so it is clear which case failed.
        EXPECT_EQ(entries, c.entries) << c.what;
        EXPECT_EQ(lines, c.problemLines) << c.what;
    }
}
