#pragma once

// The calls of a class competition on the school's server, each one statement with bound
// values on a QSqlDatabase of the calling thread, and what goes with them: the clock that
// counts down to the server's times, and the ranking's CSV file.
//
// A competition's range is the entry of the range list as the list numbers it, 1 to 12; entry
// 1 is the self-made bank, whose rows the competition carries (the drill's range index is the
// number less one).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

#include "net/drill_submission.h"
#include "net/server_calls.h"

namespace numora::net {

constexpr int kCompetitionRangeCount = 12;
constexpr int kSelfMadeRangeNumber = 1;

// The range's title as the competitions store it: "2、20以内一步加减法" for 2; empty outside
// 1..12.
QString competitionRangeTitle(int rangeNumber);

// The server's refusals of competition calls (SQLSTATE class NM; see 005_competitions.sql).
inline constexpr char kCompetitionRunning[] = "NM004";  // a second start for a class
inline constexpr char kNoSuchCompetition[] = "NM005";   // or the pupil never joined it
inline constexpr char kJoinedElsewhere[] = "NM006";     // joined before, from another program
inline constexpr char kCompetitionOver[] = "NM007";     // no more joins

enum class CallOutcome {
    Done,
    Refused,  // the server's checks refused it: sending the same again cannot succeed
    Failed,   // no answer, or not one the call is to blame for: try again later
};

struct CallStatus {
    CallOutcome outcome = CallOutcome::Done;
    QString sqlState;
    QString message;  // the server's or the driver's, without the password
    bool ok() const { return outcome == CallOutcome::Done; }
};

// What the user is told of a refusal: "这个班级的比赛还在进行。" for a second start, else the
// status's message.
QString competitionErrorText(const CallStatus& status);

struct CompetitionStart {
    QString className;
    int rangeNumber = 0;
    QString rangeTitle;
    DrillMode mode = DrillMode::Timed;
    int amount = 0;  // seconds (timed) or questions (count)
    // The self-made bank's rows for range 1, as text; ignored for the other ranges.
    QStringList bankQuestions;
    QStringList bankAnswers;
};

struct Competition {
    QUuid id;
    int rangeNumber = 0;
    QString rangeTitle;
    DrillMode mode = DrillMode::Timed;
    int amount = 0;
    quint32 seed = 0;
    QStringList bankQuestions;  // range 1 only
    QStringList bankAnswers;
    QDateTime startsAt;      // by the server's clock: the drill begins here
    QDateTime endsAt;        // by the server's clock; timed competitions only
    QDateTime serverNow;     // the server's clock at the reply
    QDateTime localAtReply;  // this computer's clock when the reply came
};

// Seconds from localNow until serverMoment, with this computer's clock corrected by how far
// it stood from the server's at the reply (serverNow against localAtReply): a pupil whose
// clock is off counts down to the server's time all the same. Negative once it passed.
double secondsUntil(const QDateTime& serverMoment, const QDateTime& serverNow,
                    const QDateTime& localAtReply, const QDateTime& localNow);
// secondsUntil the competition's start, and until its end (timed ones; else 0).
double secondsToStart(const Competition& c, const QDateTime& localNow);
double secondsLeft(const Competition& c, const QDateTime& localNow);

// A pupil taking part: the join token is made by the pupil's program when it joins and goes
// with every later call for that competition; another token cannot join again.
struct CompetitionPupil {
    QUuid competition;
    QString className;
    QString pupil;
    QUuid token;
};

struct CompetitionAnswer {
    int seq = 0;  // 1 for the pupil's first answer of the competition
    QString question;
    QString typed;
    bool right = false;
    double seconds = 0;  // since the drill's start
};

// For members of numora_teacher: starts a competition, its id in *id.
CallStatus startCompetition(QSqlDatabase& db, const CompetitionStart& start, QUuid* id);
// Ends it now; *wasRunning false when it had ended already.
CallStatus endCompetition(QSqlDatabase& db, const QUuid& id, bool* wasRunning = nullptr);

// The class's running competition (nullopt in *competition when none), for the pupils'
// programs and the consoles.
CallStatus fetchCurrentCompetition(QSqlDatabase& db, const QString& className,
                                   std::optional<Competition>* competition);

// For the pupils' role. *isNew false when this token had joined already.
CallStatus joinCompetition(QSqlDatabase& db, const CompetitionPupil& pupil, bool* isNew = nullptr);
// Stores the answers (those stored already are left alone; *stored counts the new ones). An
// empty list is the heartbeat.
CallStatus submitCompetitionAnswers(QSqlDatabase& db, const CompetitionPupil& pupil,
                                    const QList<CompetitionAnswer>& answers, int* stored = nullptr);
// The pupil's drill is over; *endedIt when that ended a count competition.
CallStatus finishCompetition(QSqlDatabase& db, const CompetitionPupil& pupil,
                             bool* endedIt = nullptr);

// The pupil's drill of the competition, saved as any drill is at its end: submitDrill's
// checks and outcomes, the drill marked with the competition, and refused (NM005, NM006) for a
// pupil who did not join it with this token. The drill's class and pupil are the joined ones.
SubmitResult submitCompetitionDrill(QSqlDatabase& db, const DrillSubmission& drill,
                                    const QUuid& competition, const QUuid& token);

// The answers as the JSON array submit_competition_answers takes.
QByteArray competitionAnswersJson(const QList<CompetitionAnswer>& answers);

// A competition as numora.competition_list shows it (for members of numora_teacher).
struct CompetitionInfo {
    QUuid id;
    QString className;
    int rangeNumber = 0;
    QString rangeTitle;
    DrillMode mode = DrillMode::Timed;
    int amount = 0;
    QDateTime startsAt;
    QDateTime endsAt;
    QDateTime endedAt;
    bool running = false;
};
CallStatus fetchCompetitionInfo(QSqlDatabase& db, const QUuid& id,
                                std::optional<CompetitionInfo>* info);

enum class RankingStatus {
    NotJoined,   // 未加入
    Drilling,    // 比赛中
    Dropped,     // 断线: nothing heard for 5 s while the competition runs
    Finished,    // 已完成
    Unfinished,  // 未完成: the competition ended before the pupil's drill did
};
QString rankingStatusText(RankingStatus status);

// One pupil of the class's roster in a competition's ranking.
struct RankingRow {
    int place = 0;  // shared by equal pupils; 0 for pupils who never joined
    QString pupil;
    int answered = 0;
    int correct = 0;
    QString percent;    // "66.7", empty when nothing was answered
    QString perMinute;  // over the time of the pupil's last answer; empty without one
    RankingStatus status = RankingStatus::NotJoined;
};

// The ranking in its order: best first, pupils who never joined last.
CallStatus fetchRanking(QSqlDatabase& db, const QUuid& id, QList<RankingRow>* rows);

// The ranking as CSV in the class table's conventions: UTF-8 with a byte-order mark, CR LF,
// header 名次,姓名,完成题数,正确题数,正确率,每分钟题数,状态.
QByteArray rankingCsv(const QList<RankingRow>& rows);

}  // namespace numora::net
