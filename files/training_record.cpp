#include "files/training_record.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/convert.h"
#include "platform/gbk.h"

namespace numora {

namespace {

QString recordPathFor(const QString& baseDir, const QString& dateText, int n) {
    return baseDir + QStringLiteral("/job/") + dateText + QStringLiteral("-第") +
           QString::number(n) + QStringLiteral("次.xl");
}

bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

QByteArray line(const char* label, const QString& value, const char* unit) {
    return toGbk(QString::fromUtf8(label) + value + QString::fromUtf8(unit));
}

}  // namespace

QString recordDateText(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString chooseRecordPath(const QString& baseDir, const QDate& date) {
    const QString dateText = recordDateText(date);
    int n = 1;
    while (isFile(recordPathFor(baseDir, dateText, n))) ++n;
    return recordPathFor(baseDir, dateText, n);
}

QString freeRecordPath(const QString& recordPath) {
    if (!isFile(recordPath)) return recordPath;
    static const QRegularExpression pattern(QStringLiteral("^(.*)-第(\\d+)次\\.xl$"));
    const QRegularExpressionMatch m = pattern.match(recordPath);
    if (!m.hasMatch()) return recordPath;
    const QString stem = m.captured(1);
    int n = m.captured(2).toInt();
    QString path;
    do {
        ++n;
        path = stem + QStringLiteral("-第") + QString::number(n) + QStringLiteral("次.xl");
    } while (isFile(path));
    return path;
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
