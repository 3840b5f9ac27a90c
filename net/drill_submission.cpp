/*
 * Converts between a drill the session finished, the outbox file and the server's answer array.
 * submissionOf copies the session's drill into a DrillSubmission. drillToJson and answersJson
 * build their answers through the same helper, so the file and the server see each answer with the
 * same four keys. drillFromJson reads a file back and refuses it whole (nullopt) on any missing,
 * mistyped or out-of-range field rather than filling in defaults. The competition and join_token
 * keys appear only for a competition drill, and when present both must parse.
 */
#include "net/drill_submission.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace numora::net {

namespace {

// Each answer becomes an object with exactly the keys drillFromJson later checks for, in the
// drill's own answer order.
QJsonArray answersArray(const DrillSubmission& drill) {
    QJsonArray answers;
    for (const DrillAnswer& a : drill.answers)
        answers.append(QJsonObject{{QStringLiteral("question"), a.question},
                                   {QStringLiteral("typed"), a.typed},
                                   {QStringLiteral("right"), a.right},
                                   {QStringLiteral("seconds"), a.seconds}});
    return answers;
}

// True only for a JSON number that is whole and lies between 0 and 0x7fffffff, so the later
// toInt() gives it back unchanged: 12 passes, 12.5 fails the equality, -1 fails the lower bound,
// and "12" as a string fails isDouble.
bool isWholeNumber(const QJsonValue& v) {
    return v.isDouble() && v.toDouble() == static_cast<double>(v.toInteger()) &&
           v.toInteger() >= 0 && v.toInteger() <= 0x7fffffff;
}

}  // namespace

DrillSubmission submissionOf(const FinishedDrill& drill, const QString& className,
                             const QString& pupil) {
    DrillSubmission s;
    s.id = drill.id;
    s.className = className;
    s.pupil = pupil;
    // An invalid start time would be written as an empty started_at that drillFromJson refuses, so
    // the present moment stands in.
    s.startedAt = drill.startedAt.isValid() ? drill.startedAt : QDateTime::currentDateTime();
    s.rangeTitle = drill.rangeTitle;
    // Any drill that is not timed is stored as a count drill.
    s.mode = drill.timed ? DrillMode::Timed : DrillMode::Count;
    s.amount = drill.amount;
    s.answered = drill.answered;
    s.correct = drill.correct;
    s.seconds = drill.seconds;
    s.answers.reserve(drill.answers.size());
    for (const AnsweredQuestion& a : drill.answers)
        s.answers.append({a.question, a.typed, a.right, a.seconds});
    return s;
}

QString modeName(DrillMode mode) {
    return mode == DrillMode::Timed ? QStringLiteral("timed") : QStringLiteral("count");
}

QByteArray answersJson(const DrillSubmission& drill) {
    return QJsonDocument(answersArray(drill)).toJson(QJsonDocument::Compact);
}

QByteArray drillToJson(const DrillSubmission& drill) {
    const QJsonObject o{
        {QStringLiteral("id"), drill.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("class"), drill.className},
        {QStringLiteral("pupil"), drill.pupil},
        // UTC, so the moment survives a change of the computer's time zone
        {QStringLiteral("started_at"), drill.startedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("range_title"), drill.rangeTitle},
        {QStringLiteral("mode"), modeName(drill.mode)},
        {QStringLiteral("amount"), drill.amount},
        {QStringLiteral("answered"), drill.answered},
        {QStringLiteral("correct"), drill.correct},
        {QStringLiteral("seconds"), drill.seconds},
        {QStringLiteral("answers"), answersArray(drill)},
    };
    // A mutable copy, because only a competition drill gets the two extra keys; an ordinary
    // drill's file has neither.
    QJsonObject out = o;
    if (!drill.competition.isNull()) {
        out.insert(QStringLiteral("competition"), drill.competition.toString(QUuid::WithoutBraces));
        out.insert(QStringLiteral("join_token"), drill.joinToken.toString(QUuid::WithoutBraces));
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

std::optional<DrillSubmission> drillFromJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Unparseable bytes, or a top-level array or scalar, give nullopt.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    DrillSubmission d;
    d.id = QUuid::fromString(o.value(QStringLiteral("id")).toString());
    // A missing or malformed id parses to a null QUuid, so the file is refused.
    if (d.id.isNull()) return std::nullopt;
    // Every type is checked before any field is read, so a file with amount written as "20" is
    // refused rather than read as 0.
    for (const char* key : {"class", "pupil", "started_at", "range_title", "mode"})
        if (!o.value(QLatin1String(key)).isString()) return std::nullopt;
    for (const char* key : {"amount", "answered", "correct", "seconds"})
        if (!isWholeNumber(o.value(QLatin1String(key)))) return std::nullopt;
    d.className = o.value(QStringLiteral("class")).toString();
    d.pupil = o.value(QStringLiteral("pupil")).toString();
    d.startedAt =
        QDateTime::fromString(o.value(QStringLiteral("started_at")).toString(), Qt::ISODateWithMs);
    // A start time that does not parse as an ISO date with milliseconds refuses the file.
    if (!d.startedAt.isValid()) return std::nullopt;
    d.rangeTitle = o.value(QStringLiteral("range_title")).toString();
    const QString mode = o.value(QStringLiteral("mode")).toString();
    // Only the two spellings modeName produces are accepted; any other mode refuses the file.
    if (mode == modeName(DrillMode::Timed))
        d.mode = DrillMode::Timed;
    else if (mode == modeName(DrillMode::Count))
        d.mode = DrillMode::Count;
    else
        return std::nullopt;
    d.amount = o.value(QStringLiteral("amount")).toInt();
    d.answered = o.value(QStringLiteral("answered")).toInt();
    d.correct = o.value(QStringLiteral("correct")).toInt();
    d.seconds = o.value(QStringLiteral("seconds")).toInt();
    const QJsonValue answers = o.value(QStringLiteral("answers"));
    // The answers key must hold an array, though an empty one is accepted.
    if (!answers.isArray()) return std::nullopt;
    for (const QJsonValue& v : answers.toArray()) {
        const QJsonObject a = v.toObject();
        // An element that is not an object reads as an empty object and fails these checks. An
        // answer's seconds may be fractional, unlike the drill's whole-number totals.
        if (!a.value(QStringLiteral("question")).isString() ||
            !a.value(QStringLiteral("typed")).isString() ||
            !a.value(QStringLiteral("right")).isBool() ||
            !a.value(QStringLiteral("seconds")).isDouble())
            return std::nullopt;
        d.answers.append(DrillAnswer{a.value(QStringLiteral("question")).toString(),
                                     a.value(QStringLiteral("typed")).toString(),
                                     a.value(QStringLiteral("right")).toBool(),
                                     a.value(QStringLiteral("seconds")).toDouble()});
    }
    // The key's presence, not its value, marks a competition drill. Once it is present, both ids
    // must parse, so a file with competition but no join_token is refused.
    if (o.contains(QStringLiteral("competition"))) {
        d.competition = QUuid::fromString(o.value(QStringLiteral("competition")).toString());
        d.joinToken = QUuid::fromString(o.value(QStringLiteral("join_token")).toString());
        if (d.competition.isNull() || d.joinToken.isNull()) return std::nullopt;
    }
    return d;
}

}  // namespace numora::net
