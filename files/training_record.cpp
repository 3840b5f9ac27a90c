/*
 * Names, saves and formats drill records kept in a job folder. chooseRecordPath counts up from
 * number 1 until no regular file has the name. freeRecordPath and saveRecordFile count up from the
 * given name's number through RecordNames. freeRecordPath checks names with lstat, so any entry
 * counts as taken. saveRecordFile lets writeNewFile ask for the next name each time a name is
 * taken. The remaining functions build the GBK record lines and the three closing summary lines.
 */
#include "files/training_record.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"
#include "files/file_writer.h"

namespace numora {

namespace {

QString recordPathFor(const QString& baseDir, const QString& dateText, int n) {
    return baseDir + QStringLiteral("/job/") + dateText + QStringLiteral("-第") +
           QString::number(n) + QStringLiteral("次.xl");
}

bool isFile(const QString& path) {
    // QFileInfo follows links, so a folder or a link pointing nowhere is not a file here and its
    // number is reused.
    return QFileInfo(path).isFile();
}

bool entryExists(const QString& path) {
    struct stat info;
    // lstat does not follow links, so a link pointing nowhere still counts as an existing entry.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The names of one day's records from a given one on: "<stem>-第<n>次.xl", n counting up.
// A name of another form has no successor; it is then tried alone.
class RecordNames {
  public:
    explicit RecordNames(const QString& first) : m_current(first) {
        // Group 1 is the stem and group 2 the number, which must be all digits.
        static const QRegularExpression pattern(QStringLiteral("^(.*)-第(\\d+)次\\.xl$"));
        const QRegularExpressionMatch m = pattern.match(first);
        if (!m.hasMatch()) return;
        bool ok = false;
        // A number too large for qint64 fails toLongLong, which leaves the stem null, so the name
        // has no successor.
        m_n = m.captured(2).toLongLong(&ok);
        if (ok) m_stem = m.captured(1);
    }
    const QString& current() const { return m_current; }
    bool hasNext() const { return !m_stem.isNull(); }
    void next() {
        // A name outside the pattern is the only choice, so needing another one counts as failing
        // to create it.
        if (!hasNext()) throw AppError::cannotCreateFile(m_current);
        ++m_n;
        m_current = m_stem + QStringLiteral("-第") + QString::number(m_n) + QStringLiteral("次.xl");
    }

  private:
    QString m_current;
    QString m_stem;
    qint64 m_n = 0;
};

QByteArray line(const char* label, const QString& value, const char* unit) {
    return toGbk(QString::fromUtf8(label) + value + QString::fromUtf8(unit));
}

}  // namespace

QString recordDateText(const QDate& date) {
    // arg writes numbers without padding, so 12 May 2003 gives 2003-5-12.
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString chooseRecordPath(const QString& baseDir, const QDate& date) {
    const QString dateText = recordDateText(date);
    int n = 1;
    while (isFile(recordPathFor(baseDir, dateText, n))) ++n;
    return recordPathFor(baseDir, dateText, n);
}

QString freeRecordPath(const QString& recordPath) {
    RecordNames names(recordPath);
    while (entryExists(names.current())) names.next();
    return names.current();
}

QString saveRecordFile(const QString& recordPath, const Rows& lines) {
    RecordNames names(recordPath);
    // The callback ignores the name it is given and advances names, so each call yields the next
    // number in turn.
    return writeNewFile(names.current(), joinRows(lines), [&names](const QString&) {
        names.next();
        return names.current();
    });
}

QByteArray recordLine(int number, const QByteArray& question, long double answer, bool right) {
    QByteArray out = toGbk(QStringLiteral("第"));
    out += QByteArray::number(number);
    out += toGbk(QStringLiteral("题    "));
    out += question;
    out += formatNumber(answer).toLatin1();
    out += "    ";
    out += toGbk(right ? QStringLiteral("√") : QStringLiteral("×"));
    return out;
}

bool isStartLine(const QByteArray& line) {
    // Built once in GBK, so it compares byte for byte with lines made by recordLine.
    static const QByteArray prefix = toGbk(QStringLiteral("第0题    "));
    return line.startsWith(prefix);
}

Rows timedSummary(const QString& amountText, int answered, int correct) {
    return {line("训练时间为：", amountText, "秒"),
            line("完成题数为：", formatNumber(answered), "道"),
            line("正确题数为：", formatNumber(correct), "道")};
}

Rows countSummary(const QString& amountText, int secondsUsed, int correct) {
    return {line("训练题数为：", amountText, "道"),
            line("完成时间为：", formatNumber(secondsUsed), "秒"),
            line("正确题数为：", formatNumber(correct), "道")};
}

}  // namespace numora
