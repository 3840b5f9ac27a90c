/*
 * Turns parsed records into figures: the answered, right and seconds counts of each record,
 * derived differently for timed and fixed-count drills. A record whose summary is missing, mixed
 * with other rows or inconsistent is rejected. chartPoints and classTableCsv both list the record
 * files, read each one and keep only those recordFigures accepts, so one bad record is skipped
 * instead of failing the whole list. The CSV path adds quoting, a formula guard and whole-number
 * rates with one decimal, and exportClassTable hands the finished bytes to the atomic writer.
 */
#include "tools/record_figures.h"

#include <QFileInfo>

#include "base/app_error.h"
#include "base/convert.h"
#include "files/file_writer.h"

namespace numora {

namespace {

// A text that strToInt rejects with AppError, or a negative number, gives nullopt; zero is
// accepted, and perMinute and the table's rate cell then show nothing.
std::optional<qint64> amountSeconds(const QString& amountText) {
    // The amount box's text went through the same conversion at log-in.
    try {
        const int seconds = strToInt(amountText);
        if (seconds < 0) return std::nullopt;
        return seconds;
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// Doubles each quote and wraps the whole field in quotes, so a"b becomes "a""b".
QByteArray quotedField(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

// Quotes only when needed: a comma, a quote, CR or LF in the text forces quoting, and any other
// text goes out as plain UTF-8.
QByteArray csvField(const QString& text) {
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar c : text)
        if (special.contains(c)) return quotedField(text);
    return text.toUtf8();
}

// Text from folder names and records, never the program's own numbers: one that a
// spreadsheet would take as a formula gets a leading "'" inside quotes, so it shows as text.
QByteArray textField(const QString& text) {
    // For example "=1+1" is written as "'=1+1", quotes included; an empty text passes straight to
    // csvField.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text[0]))
        return quotedField(QLatin1Char('\'') + text);
    return csvField(text);
}

// Joins fields that are already encoded, so every field must go through csvField, textField or a
// number before it gets here.
QByteArray csvRow(const QList<QByteArray>& fields) {
    return fields.join(',') + "\r\n";
}

}  // namespace

std::optional<double> RecordFigures::percentRight() const {
    if (answered == 0) return std::nullopt;
    return 100.0 * static_cast<double>(right) / static_cast<double>(answered);
}

std::optional<double> RecordFigures::perMinute() const {
    if (seconds == 0) return std::nullopt;
    return 60.0 * static_cast<double>(answered) / static_cast<double>(seconds);
}

std::optional<RecordFigures> recordFigures(const RecordContent& record) {
    // Both a missing summary and extra rows of another form make the counts unreliable, so either
    // one rejects the record.
    if (!record.summary || record.otherRows) return std::nullopt;
    const RecordSummary& s = *record.summary;
    RecordFigures f;
    f.mode = s.mode;
    f.amountText = s.amountText;
    f.right = s.correct;
    // Timed records keep the count answered in the summary's second value and take the time from
    // the amount; fixed-count records take the count from the lines before the summary and the
    // time from that second value.
    if (s.mode == RecordMode::Timed) {
        const std::optional<qint64> seconds = amountSeconds(s.amountText);
        if (!seconds) return std::nullopt;
        f.answered = s.second;
        f.seconds = *seconds;
    } else {
        f.answered = record.linesBeforeSummary;
        f.seconds = s.second;
    }
    // A record that claims more right than answered has lost lines or been edited.
    if (f.right > f.answered) return std::nullopt;
    return f;
}

bool ChartPoint::isSameFile(const QString& otherPath) const {
    const QFileInfo mine(path), other(otherPath);
    const QString a = mine.canonicalFilePath(), b = other.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the comparison then falls back
    // to the absolute paths without links resolved.
    if (!a.isEmpty() && !b.isEmpty()) return a == b;
    return mine.absoluteFilePath() == other.absoluteFilePath();
}

QList<ChartPoint> chartPoints(const QString& folder) {
    QList<ChartPoint> points;
    for (const RecordFile& file : listRecordFiles(folder)) {
        const std::optional<RecordContent> record = readRecord(file);
        // Unreadable records and records without figures are dropped silently, so the chart has
        // one point per usable record.
        if (!record) continue;
        const std::optional<RecordFigures> figures = recordFigures(*record);
        if (!figures) continue;
        points.append(ChartPoint{file.path, file.name, file.date, file.number, *figures});
    }
    return points;
}

QString oneDecimal(qint64 numerator, qint64 denominator, qint64 scale) {
    // Whole-number arithmetic, so 2 of 3 is always 66.7 and 1 of 8 always 12.5.
    const __int128 twice = static_cast<__int128>(numerator) * scale * 20;
    const __int128 tenths = (twice + denominator) / (2 * static_cast<__int128>(denominator));
    return QStringLiteral("%1.%2")
        .arg(static_cast<qint64>(tenths / 10))
        .arg(static_cast<qint64>(tenths % 10));
}

QByteArray classTableCsv(const QString& jobFolder) {
    // A UTF-8 byte-order mark comes first, and the header row is encoded after it.
    QByteArray out("\xEF\xBB\xBF");
    out += QString::fromUtf8(
               "文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,"
               "每分钟题数\r\n")
               .toUtf8();
    for (const RecordFile& file : listRecordFiles(jobFolder, true)) {
        const std::optional<RecordContent> record = readRecord(file);
        if (!record) continue;
        const std::optional<RecordFigures> f = recordFigures(*record);
        if (!f) continue;
        out += csvRow({
            textField(file.folder),
            textField(file.name),
            file.date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(),
            f->mode == RecordMode::Timed ? QByteArray("定时") : QByteArray("定量"),
            textField(f->amountText),
            QByteArray::number(f->answered),
            QByteArray::number(f->right),
            f->answered == 0 ? QByteArray() : oneDecimal(f->right, f->answered, 100).toUtf8(),
            QByteArray::number(f->seconds),
            f->seconds == 0 ? QByteArray() : oneDecimal(f->answered, f->seconds, 60).toUtf8(),
        });
    }
    return out;
}

void exportClassTable(const QString& jobFolder, const QString& targetPath) {
    writeFileAtomically(targetPath, classTableCsv(jobFolder));
}

}  // namespace numora
