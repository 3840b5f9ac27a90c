/*
 * Turns the bytes of a roster CSV file into pupil entries and a list of problems, each with its
 * line number. parseRosterCsv drops a leading byte-order mark and stops at the first line that is
 * not UTF-8. Otherwise csvRecords splits the text into records that keep the line each one starts
 * on. Each record after the header is then checked against the class and pupil name rules and for
 * duplicates. Problems are collected rather than thrown, so one pass reports every bad row.
 */
#include "net/roster_csv.h"

#include <QHash>
#include <QStringDecoder>

#include "base/app_error.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"

namespace numora::net {

namespace {

bool hasControl(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// Counts code points, not UTF-16 units, so a character outside the Basic Multilingual Plane counts
// once toward the 16 and 32 limits.
qsizetype characters(const QString& s) {
    return s.toUcs4().size();
}

// line is where the record starts; a record spans several lines when a quoted field holds line
// ends.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// Each physical line's first line number and whether its bytes are UTF-8; the first bad line.
int firstNonUtf8Line(const QByteArray& bytes) {
    int line = 1;
    qsizetype start = 0;
    // Each segment gets a fresh decoder, so nothing carries over between lines; CR and LF bytes
    // never occur inside a multi-byte UTF-8 sequence, so cutting there splits no valid character.
    const auto bad = [&](qsizetype end) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // decode() converts only when its result becomes a QString.
        const QString text = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        return decoder.hasError();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        if (bad(i)) return line;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        ++line;
        start = i + 1;
    }
    // The text after the last line end is checked too; 0 means every line decoded.
    return bad(bytes.size()) ? line : 0;
}

// RFC 4180 records; *unclosed is the line of a quote never closed (0 if none).
QList<CsvRecord> csvRecords(const QString& text, int* unclosed) {
    QList<CsvRecord> records;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;
    bool any = false;  // the record has a character or a separator
    int line = 1;
    int quoteLine = 0;
    const qsizetype n = text.size();
    const auto endRecord = [&] {
        if (any) {
            record.fields.append(field);
            records.append(record);
        }
        record = CsvRecord{line, {}};
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line ends inside quotes stay in the field but still advance the count, with CR
                // LF counted once, so later records keep their file line numbers.
                if (c == QLatin1Char('\n') ||
                    (c == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at a field's start; elsewhere it is an ordinary character,
        // and characters after a closing quote join the same field, so "ab"c reads as abc.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            any = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            record.fields.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            ++line;
            endRecord();
        } else {
            field += c;
            any = true;
        }
    }
    *unclosed = quoted ? quoteLine : 0;
    // A row whose quote never closed is no row.
    if (!quoted) endRecord();
    return records;
}

}  // namespace

QString pupilNameProblem(const QString& name) {
    if (name.isEmpty()) return QString::fromUtf8("名字不能为空。");
    if (characters(name) > 16) return QString::fromUtf8("名字不能超过16个字。");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || hasControl(name) ||
        name.startsWith(QLatin1Char('.')))
        return QString::fromUtf8("名字不能包含 / \\ 或控制字符，也不能以 . 开头。");
    return QString();
}

QString classNameProblem(const QString& name) {
    if (name.isEmpty()) return QString::fromUtf8("班级不能为空。");
    if (characters(name) > 32) return QString::fromUtf8("班级不能超过32个字。");
    if (hasControl(name)) return QString::fromUtf8("班级不能包含控制字符。");
    return QString();
}

ParsedRoster parseRosterCsv(const QByteArray& input) {
    ParsedRoster out;
    QByteArray bytes = input;
    // Removed before anything else so the mark cannot become part of the first header field.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // A file that is not UTF-8 gets only this one problem; no rows are checked.
    if (const int bad = firstNonUtf8Line(bytes)) {
        out.problems.append({bad, QString::fromUtf8("不是 UTF-8 编码的文字。")});
        return out;
    }
    int unclosed = 0;
    const QList<CsvRecord> records = csvRecords(QString::fromUtf8(bytes), &unclosed);
    // A file of only blank rows, or only a byte-order mark, counts as empty too.
    if (records.isEmpty()) {
        out.problems.append({1, QString::fromUtf8("文件是空的，第一行应为“班级,姓名”。")});
        return out;
    }
    const QStringList header = records.first().fields;
    // A wrong header is reported, but the rows below are still checked, so every problem is listed
    // at once.
    if (header.size() != 2 || header[0].trimmed() != QString::fromUtf8("班级") ||
        header[1].trimmed() != QString::fromUtf8("姓名"))
        out.problems.append(
            {records.first().line, QString::fromUtf8("第一行应为“班级,姓名”，不能有别的列。")});
    // The NUL separator cannot occur in either name, since both name checks reject control
    // characters, so two different class and pupil pairs never share a key.
    QHash<QString, int> seen;  // class + NUL + pupil -> line
    for (qsizetype i = 1; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        if (r.fields.size() != 2) {
            out.problems.append({r.line, QString::fromUtf8("应有两列：班级,姓名。")});
            continue;
        }
        const QString className = r.fields[0].trimmed();
        const QString pupil = r.fields[1].trimmed();
        // Each row reports only its first failing rule. A repeated pupil is reported with the
        // first copy's line; that first copy stays in entries.
        QString problem = classNameProblem(className);
        if (problem.isEmpty()) problem = pupilNameProblem(pupil);
        if (problem.isEmpty()) {
            const QString key = className + QChar(0) + pupil;
            if (const auto it = seen.constFind(key); it != seen.cend())
                problem = QString::fromUtf8("已有同名的练习者（第%1行）。").arg(*it);
            else
                seen.insert(key, r.line);
        }
        if (!problem.isEmpty()) {
            out.problems.append({r.line, problem});
            continue;
        }
        out.entries.append({r.line, className, pupil});
    }
    // The unclosed quote is listed after the rows read before it; everything after that quote
    // formed no row.
    if (unclosed) out.problems.append({unclosed, QString::fromUtf8("引号没有结束。")});
    return out;
}

ParsedRoster readRosterFile(const QString& path) {
    const QByteArray bytes = readFileBytes(path, kRosterFileLimit);
    if (bytes.size() > kRosterFileLimit)
        throw AppError(QStringLiteral("%1 is too large").arg(path));
    return parseRosterCsv(bytes);
}

}  // namespace numora::net
