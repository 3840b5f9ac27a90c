#include "files/record_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>

#include "base/gbk.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "files/viewer_text.h"

namespace numora {

namespace {

const QByteArray& gbkText(const char* utf8, QByteArray& slot) {
    if (slot.isEmpty()) slot = toGbk(QString::fromUtf8(utf8));
    return slot;
}

const QByteArray& linePrefix() {
    static QByteArray s;
    return gbkText("第", s);
}
const QByteArray& numberEnd() {
    static QByteArray s;
    return gbkText("题    ", s);
}
const QByteArray& rightEnd() {
    static QByteArray s;
    return gbkText("    √", s);
}
const QByteArray& wrongEnd() {
    static QByteArray s;
    return gbkText("    ×", s);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whole numbers as the number rule writes counts: digits, no sign, no leading zero but "0".
std::optional<qint64> parseCount(QStringView text) {
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    if (text.size() > 1 && text[0] == QLatin1Char('0')) return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// "<label><value><unit>" of one summary line; the value between them, or nullopt.
std::optional<QStringView> summaryValue(QStringView row, QStringView label, QStringView unit) {
    if (!row.startsWith(label) || !row.endsWith(unit) || row.size() < label.size() + unit.size())
        return std::nullopt;
    return row.mid(label.size(), row.size() - label.size() - unit.size());
}

std::optional<RecordSummary> parseSummary(const QByteArray& a, const QByteArray& b,
                                          const QByteArray& c) {
    const QString first = fromGbk(a);
    const QString second = fromGbk(b);
    const QString third = fromGbk(c);
    RecordSummary summary;
    std::optional<QStringView> amount, secondValue;
    if ((amount = summaryValue(first, u"训练时间为：", u"秒"))) {
        summary.mode = RecordMode::Timed;
        secondValue = summaryValue(second, u"完成题数为：", u"道");
    } else if ((amount = summaryValue(first, u"训练题数为：", u"道"))) {
        summary.mode = RecordMode::FixedCount;
        secondValue = summaryValue(second, u"完成时间为：", u"秒");
    } else {
        return std::nullopt;
    }
    const std::optional<QStringView> correctValue = summaryValue(third, u"正确题数为：", u"道");
    if (!secondValue || !correctValue) return std::nullopt;
    const std::optional<qint64> secondCount = parseCount(*secondValue);
    const std::optional<qint64> correct = parseCount(*correctValue);
    if (!secondCount || !correct) return std::nullopt;
    summary.amountText = amount->toString();
    summary.second = *secondCount;
    summary.correct = *correct;
    return summary;
}

bool lessByName(const RecordFile& a, const RecordFile& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.number < b.number;
}

// Folder names compared one by one, so that a folder's subfolders follow it directly.
int compareFolders(const QString& a, const QString& b) {
    if (a == b) return 0;
    const QStringList pa = a.isEmpty() ? QStringList() : a.split(QLatin1Char('/'));
    const QStringList pb = b.isEmpty() ? QStringList() : b.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i) {
        const int c = pa[i].compare(pb[i]);
        if (c != 0) return c;
    }
    return pa.size() < pb.size() ? -1 : (pa.size() > pb.size() ? 1 : 0);
}

// A file name as shown: the file system's bytes as UTF-8 when they are, else as GBK.
QString shownName(const QByteArray& name) {
    return QByteArrayView(name).isValidUtf8() ? QString::fromUtf8(name) : fromGbk(name);
}

// Walks by the names' bytes, as QDir would turn a name that is not UTF-8 into one that
// opens nothing.
void listFolder(const QByteArray& nativeFolder, const QString& shownFolder, const QString& relative,
                bool recursive, QList<RecordFile>& out) {
    DIR* dir = ::opendir(nativeFolder.constData());
    if (!dir) return;
    struct Subfolder {
        QByteArray native;
        QString shown;
    };
    QList<Subfolder> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const QString shown = shownName(name);
        // Links to folders are not followed, so a link back up cannot make the walk endless.
        if (S_ISDIR(info.st_mode)) {
            if (recursive) subfolders.append({nativeFolder + '/' + name, shown});
            continue;
        }
        const std::optional<RecordName> recordName = parseRecordName(shown);
        if (!recordName) continue;
        // A link to a record counts as the record, as the viewer's open dialog takes it.
        if (S_ISLNK(info.st_mode) && ::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0)
            continue;
        if (!S_ISREG(info.st_mode)) continue;
        RecordFile file;
        file.path = shownFolder + QLatin1Char('/') + shown;
        file.nativePath = nativeFolder + '/' + name;
        file.folder = relative;
        file.name = shown.chopped(3);
        file.date = recordName->date;
        file.number = recordName->number;
        out.append(std::move(file));
    }
    // Closed before going down, so a deep tree does not hold a descriptor per level.
    ::closedir(dir);
    for (const Subfolder& sub : subfolders)
        listFolder(sub.native, shownFolder + QLatin1Char('/') + sub.shown,
                   relative.isEmpty() ? sub.shown : relative + QLatin1Char('/') + sub.shown,
                   recursive, out);
}

struct RecordBytes {
    QByteArray bytes;
    bool cutShort = false;
};

std::optional<RecordBytes> readRecordBytes(const QString& path) {
    // A pipe named like a record must not wait for a writer: RegularFile refuses it.
    RegularFile file(path);
    std::optional<QByteArray> bytes = file.readAll(kRecordReadLimit);
    if (!bytes) return std::nullopt;
    RecordBytes out;
    out.cutShort = bytes->size() > kRecordReadLimit;
    if (out.cutShort) bytes->truncate(kRecordReadLimit);
    out.bytes = std::move(*bytes);
    return out;
}

std::optional<RecordBytes> readRecordBytes(const QByteArray& nativePath) {
    const QString path = QFile::decodeName(nativePath);
    if (QFile::encodeName(path) == nativePath) return readRecordBytes(path);
    // No QString gives a name that is not UTF-8 back as its bytes. An O_PATH handle names the
    // file without opening it (a pipe does not block, nothing is read), and the regular-file
    // reader then opens that very file through /proc with all its checks.
    const int handle = ::open(nativePath.constData(), O_PATH | O_CLOEXEC);
    if (handle < 0) return std::nullopt;
    const auto closeHandle = qScopeGuard([handle] { ::close(handle); });
    return readRecordBytes(QStringLiteral("/proc/self/fd/%1").arg(handle));
}

}  // namespace

std::optional<RecordName> parseRecordName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^([1-9]\\d{0,3})-([1-9]\\d?)-([1-9]\\d?)-第([1-9]\\d{0,8})次\\.xl$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    return RecordName{date, m.captured(4).toInt()};
}

QList<RecordFile> listRecordFiles(const QString& folder, bool recursive) {
    QList<RecordFile> out;
    listFolder(QFile::encodeName(folder), folder, QString(), recursive, out);
    std::sort(out.begin(), out.end(), [](const RecordFile& a, const RecordFile& b) {
        const int c = compareFolders(a.folder, b.folder);
        if (c != 0) return c < 0;
        return lessByName(a, b);
    });
    return out;
}

std::optional<RecordLine> parseRecordLine(const QByteArray& row) {
    const QByteArrayView text(row);
    const QByteArray& prefix = linePrefix();
    if (!text.startsWith(prefix)) return std::nullopt;
    qsizetype i = prefix.size();
    const qsizetype digitsStart = i;
    int number = 0;
    while (i < text.size() && isDigit(text[i]) && i - digitsStart < 9)
        number = number * 10 + (text[i++] - '0');
    // Question numbers are written without leading zeros; "第0题" is the start line.
    if (i == digitsStart || text[digitsStart] == '0') return std::nullopt;
    if (!text.sliced(i).startsWith(numberEnd())) return std::nullopt;
    const qsizetype pieceStart = i + numberEnd().size();
    RecordLine line;
    if (text.endsWith(rightEnd()))
        line.right = true;
    else if (!text.endsWith(wrongEnd()))
        return std::nullopt;
    const qsizetype pieceEnd = text.size() - rightEnd().size();
    if (pieceEnd <= pieceStart) return std::nullopt;
    line.number = number;
    line.piece = text.sliced(pieceStart, pieceEnd - pieceStart).toByteArray();
    return line;
}

RecordContent parseRecord(const QByteArray& bytes, bool cutShort) {
    RecordContent out;
    // Rows end at the first NUL; a row running on past the read limit is no whole row.
    qsizetype end = bytes.indexOf('\0');
    if (end < 0) {
        end = bytes.size();
        if (cutShort)
            while (end > 0 && bytes[end - 1] != '\r' && bytes[end - 1] != '\n') --end;
    }
    QByteArray content = QByteArray::fromRawData(bytes.constData(), end);
    if (readsAsUtf8(content)) {
        // As the viewer shows it, without the byte-order mark an editor may have put first.
        QByteArrayView text(content);
        if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
        content = toGbk(QString::fromUtf8(text));
    }
    const QList<RowSpan> spans = splitRowSpans(content);
    const qsizetype rowCount = spans.size();
    out.lines.reserve(rowCount);
    auto row = [&](qsizetype i) {
        return QByteArray::fromRawData(content.constData() + spans[i].offset, spans[i].length);
    };
    qsizetype lastRow = rowCount;
    while (lastRow > 0 && spans[lastRow - 1].length == 0) --lastRow;
    qsizetype summaryStart = lastRow;
    if (lastRow >= 3) {
        out.summary = parseSummary(row(lastRow - 3), row(lastRow - 2), row(lastRow - 1));
        if (out.summary) summaryStart = lastRow - 3;
    }
    for (qsizetype i = 0; i < summaryStart; ++i) {
        if (std::optional<RecordLine> line = parseRecordLine(row(i)))
            out.lines.append(std::move(*line));
        else
            out.otherRows = true;
    }
    out.linesBeforeSummary = out.lines.size();
    return out;
}

std::optional<RecordContent> readRecord(const QString& path) {
    const std::optional<RecordBytes> read = readRecordBytes(path);
    if (!read) return std::nullopt;
    return parseRecord(read->bytes, read->cutShort);
}

std::optional<RecordContent> readRecord(const RecordFile& file) {
    const std::optional<RecordBytes> read = readRecordBytes(file.nativePath);
    if (!read) return std::nullopt;
    return parseRecord(read->bytes, read->cutShort);
}

}  // namespace numora
