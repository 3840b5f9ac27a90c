/*
 * Wraps each competition call to the server in one prepared SELECT of a numora function or view,
 * with values bound by position through run. Any failure passes through failure, which turns it
 * into a CallStatus telling a refusal from other trouble. Results are asked for as text where the
 * driver would lose detail: uuids as text, arrays as JSON, and timestamps through to_json so their
 * offsets survive. moment, textArray and modeOf turn that text back. fetchCurrentCompetition
 * stamps the local clock at the reply so secondsUntil can count down to the server's times, and
 * the ranking is written with class_table_csv's row rules.
 */
#include "net/competition_calls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "net/class_table_csv.h"
#include "net/server_calls.h"

namespace numora::net {

namespace {

// Indexed by range number less one; competitionRangeTitle checks the bounds before indexing.
const char* const kRangeTitles[kCompetitionRangeCount] = {
    "1、自制题库",           "2、20以内一步加减法", "3、20以内二步加减法", "4、百以内一步加减法",
    "5、百以内二步加减法",   "6、万以内加减",       "7、表内乘除法",       "8、万以内乘除法",
    "9、万以内四则混合运算", "10、一位数乘两位数",  "11、小数加减法",      "12、小数乘除法",
};

// A query that ended without a valid error, such as one that returned no row, is Failed with no
// SQLSTATE; otherwise isRefusal's verdict on the native code decides whether a retry is pointless.
CallStatus failure(const QSqlQuery& q, const QSqlDatabase& db) {
    const QSqlError error = q.lastError();
    if (!error.isValid())
        return {CallOutcome::Failed, QString(), QStringLiteral("the server gave no answer")};
    const QString state = error.nativeErrorCode();
    return {isRefusal(state) ? CallOutcome::Refused : CallOutcome::Failed, state,
            errorText(error, db)};
}

// Runs the prepared statement with the values; on success q stands on the first row when
// there is one.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    // Each result is read once, front to back, so no scrolling is needed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return false;
    // Values bind in order to the ? placeholders, so every caller's list must follow its
    // statement's order.
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

// A timestamptz read as to_json(x) #>> '{}': with its offset, which the driver's own
// conversion drops. Invalid for NULL.
QDateTime moment(const QVariant& v) {
    // The text keeps its offset, so the parsed moment does too; text that fails to parse also
    // gives an invalid QDateTime.
    return v.isNull() ? QDateTime() : QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

// Lists go to the server as one JSON array unpacked by jsonb_array_elements_text, so texts holding
// commas or quotes arrive whole.
QString textArrayJson(const QStringList& list) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QStringList textArray(const QVariant& v) {
    QStringList list;
    if (v.isNull()) return list;
    // Text that is not a JSON array yields no elements, so an empty list; elements that are not
    // strings become empty strings.
    for (const QJsonValue& e : QJsonDocument::fromJson(v.toString().toUtf8()).array())
        list.append(e.toString());
    return list;
}

DrillMode modeOf(const QVariant& v) {
    // Anything other than count's name, NULL included, reads as timed.
    return v.toString() == modeName(DrillMode::Count) ? DrillMode::Count : DrillMode::Timed;
}

QVariantList pupilValues(const CompetitionPupil& p) {
    // The order matches the (competition uuid, class, pupil, token uuid) placeholders of join,
    // finish and submit_competition_answers.
    return {uuidText(p.competition), p.className, p.pupil, uuidText(p.token)};
}

RankingStatus statusOf(const QString& text) {
    if (text == QLatin1String("drilling")) return RankingStatus::Drilling;
    if (text == QLatin1String("dropped")) return RankingStatus::Dropped;
    if (text == QLatin1String("finished")) return RankingStatus::Finished;
    if (text == QLatin1String("unfinished")) return RankingStatus::Unfinished;
    // Unknown or NULL status text falls back to NotJoined.
    return RankingStatus::NotJoined;
}

}  // namespace

QString competitionRangeTitle(int rangeNumber) {
    if (rangeNumber < 1 || rangeNumber > kCompetitionRangeCount) return QString();
    return QString::fromUtf8(kRangeTitles[rangeNumber - 1]);
}

QString competitionErrorText(const CallStatus& status) {
    if (status.outcome == CallOutcome::Refused &&
        status.sqlState == QLatin1String(kCompetitionRunning))
        return QString::fromUtf8("这个班级的比赛还在进行。");
    return status.message;
}

double secondsUntil(const QDateTime& serverMoment, const QDateTime& serverNow,
                    const QDateTime& localAtReply, const QDateTime& localNow) {
    // Each difference stays within one clock, so an offset between them cancels. For example, a
    // start 30000 ms ahead of serverNow, with 12000 ms passed locally since the reply, gives 18.0.
    const qint64 aheadOfReply = serverNow.msecsTo(serverMoment);
    const qint64 sinceReply = localAtReply.msecsTo(localNow);
    return static_cast<double>(aheadOfReply - sinceReply) / 1000.0;
}

double secondsToStart(const Competition& c, const QDateTime& localNow) {
    return secondsUntil(c.startsAt, c.serverNow, c.localAtReply, localNow);
}

double secondsLeft(const Competition& c, const QDateTime& localNow) {
    // A competition without an end, as count ones are, gives 0 instead of a sum with an invalid
    // time.
    if (!c.endsAt.isValid()) return 0;
    return secondsUntil(c.endsAt, c.serverNow, c.localAtReply, localNow);
}

CallStatus startCompetition(QSqlDatabase& db, const CompetitionStart& start, QUuid* id) {
    // Bank rows are sent only for range 1; other ranges send empty arrays, whatever the start
    // carries.
    const bool bank = start.rangeNumber == kSelfMadeRangeNumber;
    QSqlQuery q(db);
    // A reply with no row counts as a failure too; failure then reports that the server gave no
    // answer.
    if (!run(q,
             QStringLiteral("SELECT numora.start_competition(?, ?, ?, ?, ?, "
                            "ARRAY(SELECT jsonb_array_elements_text(?::jsonb)), "
                            "ARRAY(SELECT jsonb_array_elements_text(?::jsonb)))::text"),
             {start.className, start.rangeNumber, start.rangeTitle, modeName(start.mode),
              start.amount, textArrayJson(bank ? start.bankQuestions : QStringList()),
              textArrayJson(bank ? start.bankAnswers : QStringList())}) ||
        !q.next())
        return failure(q, db);
    *id = QUuid::fromString(q.value(0).toString());
    return {};
}

CallStatus endCompetition(QSqlDatabase& db, const QUuid& id, bool* wasRunning) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT numora.end_competition(?::uuid)"), {uuidText(id)}) ||
        !q.next())
        return failure(q, db);
    // The out pointer may be null when the caller does not care.
    if (wasRunning) *wasRunning = q.value(0).toBool();
    return {};
}

CallStatus fetchCurrentCompetition(QSqlDatabase& db, const QString& className,
                                   std::optional<Competition>* competition) {
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral(
                 "SELECT id::text, range_number, range_title, mode, amount, seed, "
                 "array_to_json(bank_questions)::text, array_to_json(bank_answers)::text, "
                 "to_json(starts_at) #>> '{}', to_json(ends_at) #>> '{}', "
                 "to_json(server_now) #>> '{}' FROM numora.current_competition(?)"),
             {className}))
        return failure(q, db);
    // Stamped right after exec, before any row is read, so it stands as close as possible to the
    // moment of server_now.
    const QDateTime localAtReply = QDateTime::currentDateTimeUtc();
    // Cleared before looking for a row, so a class without a running competition gets nullopt and
    // never a stale value.
    competition->reset();
    if (!q.next()) return {};
    Competition c;
    c.id = QUuid::fromString(q.value(0).toString());
    c.rangeNumber = q.value(1).toInt();
    c.rangeTitle = q.value(2).toString();
    c.mode = modeOf(q.value(3));
    c.amount = q.value(4).toInt();
    // Read as a 64-bit number and cast, so only the low 32 bits of the value are kept.
    c.seed = static_cast<quint32>(q.value(5).toLongLong());
    c.bankQuestions = textArray(q.value(6));
    c.bankAnswers = textArray(q.value(7));
    c.startsAt = moment(q.value(8));
    c.endsAt = moment(q.value(9));
    c.serverNow = moment(q.value(10));
    c.localAtReply = localAtReply;
    *competition = std::move(c);
    return {};
}

CallStatus joinCompetition(QSqlDatabase& db, const CompetitionPupil& pupil, bool* isNew) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT numora.join_competition(?::uuid, ?, ?, ?::uuid)"),
             pupilValues(pupil)) ||
        !q.next())
        return failure(q, db);
    if (isNew) *isNew = q.value(0).toBool();
    return {};
}

SubmitResult submitCompetitionDrill(QSqlDatabase& db, const DrillSubmission& drill,
                                    const QUuid& competition, const QUuid& token) {
    QSqlQuery q(db);
    // The start time goes as UTC ISO text with milliseconds and is cast to timestamptz on the
    // server.
    if (!run(q,
             QStringLiteral("SELECT numora.submit_competition_drill(?::uuid, ?::uuid, ?::uuid, ?, "
                            "?, ?::timestamptz, ?, ?, ?, ?, ?, ?, ?::jsonb)"),
             {uuidText(competition), uuidText(token), uuidText(drill.id), drill.className,
              drill.pupil, drill.startedAt.toUTC().toString(Qt::ISODateWithMs), drill.rangeTitle,
              modeName(drill.mode), drill.amount, drill.answered, drill.correct, drill.seconds,
              QString::fromUtf8(answersJson(drill))}) ||
        !q.next()) {
        // Only a refusal maps to Refused; every other failure is Failed and worth retrying.
        const CallStatus status = failure(q, db);
        return {
            status.outcome == CallOutcome::Refused ? SubmitOutcome::Refused : SubmitOutcome::Failed,
            status.message};
    }
    // True from the server means newly stored; false means a drill with this id was already there.
    return {q.value(0).toBool() ? SubmitOutcome::Stored : SubmitOutcome::AlreadyStored, QString()};
}

QByteArray competitionAnswersJson(const QList<CompetitionAnswer>& answers) {
    QJsonArray array;
    for (const CompetitionAnswer& a : answers)
        array.append(QJsonObject{{QStringLiteral("seq"), a.seq},
                                 {QStringLiteral("question"), a.question},
                                 {QStringLiteral("typed"), a.typed},
                                 {QStringLiteral("right"), a.right},
                                 {QStringLiteral("seconds"), a.seconds}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

CallStatus submitCompetitionAnswers(QSqlDatabase& db, const CompetitionPupil& pupil,
                                    const QList<CompetitionAnswer>& answers, int* stored) {
    QVariantList values = pupilValues(pupil);
    // The answers' JSON is the fifth value, after the four pupil values, for the ?::jsonb
    // placeholder.
    values.append(QString::fromUtf8(competitionAnswersJson(answers)));
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral(
                 "SELECT numora.submit_competition_answers(?::uuid, ?, ?, ?::uuid, ?::jsonb)"),
             values) ||
        !q.next())
        return failure(q, db);
    if (stored) *stored = q.value(0).toInt();
    return {};
}

CallStatus finishCompetition(QSqlDatabase& db, const CompetitionPupil& pupil, bool* endedIt) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT numora.finish_competition(?::uuid, ?, ?, ?::uuid)"),
             pupilValues(pupil)) ||
        !q.next())
        return failure(q, db);
    if (endedIt) *endedIt = q.value(0).toBool();
    return {};
}

CallStatus fetchCompetitionInfo(QSqlDatabase& db, const QUuid& id,
                                std::optional<CompetitionInfo>* info) {
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT class, range_number, range_title, mode, amount, "
                            "to_json(starts_at) #>> '{}', to_json(ends_at) #>> '{}', "
                            "to_json(ended_at) #>> '{}', running "
                            "FROM numora.competition_list WHERE id = ?::uuid"),
             {uuidText(id)}))
        return failure(q, db);
    // Cleared first as in fetchCurrentCompetition; an id with no row leaves nullopt, and the id is
    // taken from the argument, not the row.
    info->reset();
    if (!q.next()) return {};
    CompetitionInfo c;
    c.id = id;
    c.className = q.value(0).toString();
    c.rangeNumber = q.value(1).toInt();
    c.rangeTitle = q.value(2).toString();
    c.mode = modeOf(q.value(3));
    c.amount = q.value(4).toInt();
    c.startsAt = moment(q.value(5));
    c.endsAt = moment(q.value(6));
    c.endedAt = moment(q.value(7));
    c.running = q.value(8).toBool();
    *info = std::move(c);
    return {};
}

QString rankingStatusText(RankingStatus status) {
    switch (status) {
        case RankingStatus::NotJoined:
            return QString::fromUtf8("未加入");
        case RankingStatus::Drilling:
            return QString::fromUtf8("比赛中");
        case RankingStatus::Dropped:
            return QString::fromUtf8("断线");
        case RankingStatus::Finished:
            return QString::fromUtf8("已完成");
        case RankingStatus::Unfinished:
            return QString::fromUtf8("未完成");
    }
    // Reached only for a value outside the enum's five members.
    return QString();
}

CallStatus fetchRanking(QSqlDatabase& db, const QUuid& id, QList<RankingRow>* rows) {
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT place, pupil, answered, correct, percent::text, "
                            "per_minute::text, status FROM numora.competition_ranking(?::uuid)"),
             {uuidText(id)}))
        return failure(q, db);
    // The list is cleared only once the query has run, so a failed call leaves the caller's rows
    // untouched.
    rows->clear();
    while (q.next()) {
        RankingRow r;
        // A NULL place, for a pupil who never joined, becomes 0, which rankingCsv writes as an
        // empty field.
        r.place = q.value(0).isNull() ? 0 : q.value(0).toInt();
        r.pupil = q.value(1).toString();
        r.answered = q.value(2).toInt();
        r.correct = q.value(3).toInt();
        // Percent and pace stay as the server's text, so the ranking shows the server's own
        // rounding.
        r.percent = q.value(4).toString();
        r.perMinute = q.value(5).toString();
        r.status = statusOf(q.value(6).toString());
        rows->append(r);
    }
    return {};
}

QByteArray rankingCsv(const QList<RankingRow>& rows) {
    QByteArray out("\xEF\xBB\xBF");
    out += csvRow(QString::fromUtf8("名次,姓名,完成题数,正确题数,正确率,每分钟题数,状态")
                      .split(QLatin1Char(',')));
    for (const RankingRow& r : rows)
        out += csvRow({r.place > 0 ? QString::number(r.place) : QString(), textField(r.pupil),
                       QString::number(r.answered), QString::number(r.correct), r.percent,
                       r.perMinute, rankingStatusText(r.status)});
    return out;
}

}  // namespace numora::net
