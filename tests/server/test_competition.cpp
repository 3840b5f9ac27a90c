// Class competitions against the real server: the ranking, the refusals, answers resent and
// answers across a server restart, the server's clock, the end of a count competition, the
// rights of the pupils' role and numora-admin's competition commands.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "base/gbk.h"
#include "net/competition_calls.h"
#include "net/server_calls.h"
#include "server_support.h"

using namespace numora;
using namespace numora::servertest;

namespace {

// Runs class competitions against a live numora database, through the net calls that a teacher's
// connection and the pupils' role make and through the numora-admin program. The suite creates its
// database and one teacher once. Each test then opens a fresh teacher connection and a pupil-role
// connection and builds a class of its own, because a class may run only one competition at a
// time. A test starts a competition, joins pupils with a random token each, sends answer batches
// and reads the ranking. Where time must have passed, it moves starts_at or ends_at back with a
// direct UPDATE instead of waiting. Refusals are judged by the SQLSTATE the server returns.
const QString kDb = QStringLiteral("t_competition");
const QString kTeacher = QStringLiteral("teacher_c");
const QString kTeacherPassword = QStringLiteral("teacher-c-pw");

// Turns the UTF-8 literals of this file, such as the Chinese class and pupil names, into QString.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

class CompetitionTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so the database and the teacher account outlive every test.
    // The teacher's password is passed as runAdmin's third argument, not among the command-line
    // arguments.
    static void SetUpTestSuite() {
        createNumoraDatabase(kDb);
        const AdminRun add =
            runAdmin(kDb, {QStringLiteral("add-teacher"), kTeacher}, kTeacherPassword.toUtf8());
        ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    }

    // Each test gets two named connections: the teacher's login and the shared pupils' role
    // numora_pupil, whose rights the refusal tests depend on.
    void SetUp() override {
        m_teacher = connect(QStringLiteral("teacher"), kDb, kTeacher, kTeacherPassword);
        m_pupil =
            connect(QStringLiteral("pupil"), kDb, QStringLiteral("numora_pupil"), pupilPassword());
    }
    // The held handles are dropped before the named connections are removed, so no copy of them is
    // still held when they go.
    void TearDown() override {
        m_teacher = QSqlDatabase();
        m_pupil = QSqlDatabase();
        disconnect(QStringLiteral("teacher"));
        disconnect(QStringLiteral("pupil"));
    }

    // A class of its own for a test, so that its competitions meet no other test's.
    static void makeClass(const QString& className, const QStringList& pupils) {
        // numora.add_pupil takes the class first, then the pupil; this puts the name on the
        // class's roster, which joins are checked against. An ASSERT_TRUE in a void helper only
        // leaves the helper, so a failed insert does not by itself stop the calling test.
        for (const QString& p : pupils)
            ASSERT_TRUE(scalar(kDb, QStringLiteral("SELECT numora.add_pupil(?, ?)"), {className, p})
                            .isValid());
    }

    // Always starts on range 2 through the teacher's connection. id starts null, and tests that
    // expect a start to go through check isNull() on the result.
    QUuid start(const QString& className, net::DrillMode mode, int amount) {
        net::CompetitionStart s;
        s.className = className;
        s.rangeNumber = 2;
        s.rangeTitle = net::competitionRangeTitle(2);
        s.mode = mode;
        s.amount = amount;
        QUuid id;
        const net::CallStatus status = net::startCompetition(m_teacher, s, &id);
        EXPECT_TRUE(status.ok()) << status.message.toStdString();
        return id;
    }

    // Each join carries a fresh random token, and the server ties the join to it. A second join,
    // or answers under another token for the same pupil, is refused as joined elsewhere, as the
    // resent-batch test shows.
    net::CompetitionPupil join(const QUuid& id, const QString& className, const QString& pupil) {
        const net::CompetitionPupil p{id, className, pupil, QUuid::createUuid()};
        const net::CallStatus status = net::joinCompetition(m_pupil, p);
        EXPECT_TRUE(status.ok()) << pupil.toStdString() << ": " << status.message.toStdString();
        return p;
    }

    // Answers seq first.., right as the pattern says ('1' right, '0' wrong), the n-th at
    // seconds[n].
    static QList<net::CompetitionAnswer> answers(int first, const char* rights,
                                                 const QList<double>& seconds) {
        QList<net::CompetitionAnswer> list;
        // For answers(1, "101", {1.5, 3, 4.25}) this gives seq 1 "1+1=" typed "2", right, at 1.5
        // s; seq 2 "2+1=" typed "0", wrong, at 3 s; and seq 3 "3+1=" typed "4", right, at 4.25 s.
        // A time missing from seconds reads as 0 through QList::value.
        for (int i = 0; rights[i] != '\0'; ++i)
            list.append({first + i, QStringLiteral("%1+1=").arg(first + i),
                         rights[i] == '1' ? QString::number(first + i + 1) : QStringLiteral("0"),
                         rights[i] == '1', seconds.value(i)});
        return list;
    }

    // Returns how many answers of the batch the server newly stored, or -1 if the call leaves the
    // count unwritten. A resent answer counts 0, and that is how the resend tests see that nothing
    // was stored twice.
    int submit(const net::CompetitionPupil& p, const QList<net::CompetitionAnswer>& list) {
        int stored = -1;
        const net::CallStatus status = net::submitCompetitionAnswers(m_pupil, p, list, &stored);
        EXPECT_TRUE(status.ok()) << status.message.toStdString();
        return stored;
    }

    // Reads the ranking through the teacher's connection; the pupils' role is refused this call
    // with 42501.
    QList<net::RankingRow> ranking(const QUuid& id) {
        QList<net::RankingRow> rows;
        const net::CallStatus status = net::fetchRanking(m_teacher, id, &rows);
        EXPECT_TRUE(status.ok()) << status.message.toStdString();
        return rows;
    }

    // Counts the stored answer rows straight from the table, outside either role, so the count
    // includes answers that the ranking leaves out, such as those after the end.
    static int storedAnswers(const QUuid& id) {
        return scalar(kDb,
                      QStringLiteral("SELECT count(*) FROM numora.competition_answers "
                                     "WHERE competition_id = ?::uuid"),
                      {id.toString(QUuid::WithoutBraces)})
            .toInt();
    }

    // Named connection handles, opened in SetUp and dropped in TearDown.
    QSqlDatabase m_teacher;
    QSqlDatabase m_pupil;
};

// Renders each row as "place pupil answered/correct percent perMinute status". percent and
// perMinute go through the multi-argument QString::arg, so they are text. For a pupil with no
// answers both are empty, which leaves three spaces before the status, as in "5 己 0/0   断线".
QString rankingText(const QList<net::RankingRow>& rows) {
    QStringList lines;
    for (const net::RankingRow& r : rows)
        lines.append(QStringLiteral("%1 %2 %3/%4 %5 %6 %7")
                         .arg(r.place)
                         .arg(r.pupil)
                         .arg(r.answered)
                         .arg(r.correct)
                         .arg(r.percent, r.perMinute, net::rankingStatusText(r.status)));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Ranks by right answers first and, among equal counts, by the time of the right answer that
// reached the count. Equal pupils share a place and the next place skips, so two pupils at place 1
// are followed by place 3.
TEST_F(CompetitionTest, RankingByRightAnswersThenTimeWithSharedPlaces) {
    const QString cls = u("五年级一班");
    makeClass(cls, {u("甲"), u("乙"), u("丙"), u("丁"), u("戊"), u("己"), u("庚")});
    // Count mode with 10 questions, so none of the pupils below finishes.
    const QUuid id = start(cls, net::DrillMode::Count, 10);
    // The drill began a while ago, so the teacher's end below falls within it.
    ASSERT_TRUE(exec(kDb, QStringLiteral("UPDATE numora.competitions SET starts_at = now() - "
                                         "interval '100 seconds' WHERE id = '%1'")
                              .arg(id.toString(QUuid::WithoutBraces))));
    // Six of the seven pupils join. 庚 is only on the roster, so it is ranked with place 0 and the
    // not-joined status.
    const auto a = join(id, cls, u("甲"));
    const auto b = join(id, cls, u("乙"));
    const auto c = join(id, cls, u("丙"));
    const auto d = join(id, cls, u("丁"));
    const auto e = join(id, cls, u("戊"));
    const auto f = join(id, cls, u("己"));
    // 甲 and 乙: three right, the last at 9 s, whatever came after it; 丙 three right later;
    // 丁 one right; 戊 none; 己 joined and silent; 庚 never joined.
    submit(a, answers(1, "1101", {2, 4, 6, 9}));
    // Figures behind the expected text: percent is right over answered (甲 3/4 = 75.0), and
    // perMinute is answered over the time of the last answer, times 60 (甲 4/9×60 = 26.7, 乙 5/10×60
    // = 30.0, 丙 3/12×60 = 15.0, 丁 2/10×60 = 12.0, 戊 1/20×60 = 3.0).
    submit(b, answers(1, "11010", {3, 5, 7, 9, 10}));
    submit(c, answers(1, "111", {4, 8, 12}));
    submit(d, answers(1, "01", {5, 10}));
    submit(e, answers(1, "0", {20}));
    // An empty batch: 己 is joined but has sent nothing.
    submit(f, {});
    // Setting 己's last_seen 6 seconds back is what gives it the 断线 status in the expected ranking;
    // the other joined pupils show 比赛中.
    ASSERT_TRUE(exec(kDb, QString::fromUtf8("UPDATE numora.competition_joins j "
                                            "SET last_seen = now() - interval '6 seconds' "
                                            "FROM numora.pupils p WHERE p.id = j.pupil_id "
                                            "AND p.name = '己'")));
    // Equal pupils by name (the test server's collation is by code point).
    EXPECT_EQ(rankingText(ranking(id)), u("1 乙 5/3 60.0 30.0 比赛中\n"
                                          "1 甲 4/3 75.0 26.7 比赛中\n"
                                          "3 丙 3/3 100.0 15.0 比赛中\n"
                                          "4 丁 2/1 50.0 12.0 比赛中\n"
                                          "5 己 0/0   断线\n"
                                          "5 戊 1/0 0.0 3.0 比赛中\n"
                                          "0 庚 0/0   未加入"));

    // The teacher ends it; an answer the cut-off 丁 sends afterwards from beyond the end is
    // kept, not ranked.
    bool wasRunning = false;
    // wasRunning reports whether this call ended a running competition; the second end below
    // reports false.
    ASSERT_TRUE(net::endCompetition(m_teacher, id, &wasRunning).ok());
    EXPECT_TRUE(wasRunning);
    // starts_at lies 100 s back, so the end falls about 100 s into the drill. Both of 丁's answers
    // are stored, but only the one at 60 s is ranked; the one at 140 s is not.
    EXPECT_EQ(submit(d, answers(3, "11", {60, 140})), 2);
    // 17 = 4 + 5 + 3 + 2 + 1 + 0 answers from the first batches, plus both of 丁's late answers,
    // including the one past the end.
    EXPECT_EQ(storedAnswers(id), 17);
    const QList<net::RankingRow> after = ranking(id);
    ASSERT_EQ(after.size(), 7);
    EXPECT_EQ(after[3].pupil, u("丁"));
    // 丁 now has 3 answered and 2 right: its earlier "01" plus seq 3 at 60 s. Seq 4 at 140 s is
    // left out.
    EXPECT_EQ(after[3].answered, 3);
    EXPECT_EQ(after[3].correct, 2);
    // Once the competition has ended, a joined pupil who had not finished is Unfinished.
    EXPECT_EQ(after[3].status, net::RankingStatus::Unfinished);
    EXPECT_EQ(after[4].pupil, u("己"));
    EXPECT_EQ(after[4].status, net::RankingStatus::Unfinished);  // no longer "断线"
    ASSERT_TRUE(net::endCompetition(m_teacher, id, &wasRunning).ok());
    EXPECT_FALSE(wasRunning);
}

// A class may have only one running competition. The refusal carries kCompetitionRunning, and
// competitionErrorText turns it into the message the teacher sees.
TEST_F(CompetitionTest, OneRunningCompetitionPerClass) {
    const QString cls = u("五年级二班");
    makeClass(cls, {u("甲")});
    const QUuid first = start(cls, net::DrillMode::Timed, 60);
    // Count mode on range 3 with 10 questions, with the last two fields left empty. It is sent
    // again below once the first competition is over.
    net::CompetitionStart again{cls, 3, net::competitionRangeTitle(3), net::DrillMode::Count, 10,
                                {},  {}};
    QUuid id;
    const net::CallStatus refused = net::startCompetition(m_teacher, again, &id);
    EXPECT_EQ(refused.outcome, net::CallOutcome::Refused);
    EXPECT_EQ(refused.sqlState, QLatin1String(net::kCompetitionRunning));
    EXPECT_EQ(net::competitionErrorText(refused), u("这个班级的比赛还在进行。"));
    // Another class starts its own meanwhile.
    makeClass(u("五年级三班"), {u("乙")});
    const QUuid other = start(u("五年级三班"), net::DrillMode::Count, 5);
    ASSERT_FALSE(other.isNull());

    // A timed one past its end time is over and blocks nothing; it keeps its end time.
    ASSERT_TRUE(exec(kDb, QStringLiteral("UPDATE numora.competitions SET starts_at = now() - "
                                         "interval '64 seconds', ends_at = now() - interval "
                                         "'1 second' WHERE id = '%1'")
                              .arg(first.toString(QUuid::WithoutBraces))));
    ASSERT_TRUE(net::startCompetition(m_teacher, again, &id).ok());
    // The comparison runs in SQL, so it holds only if the stored ended_at equals ends_at exactly.
    EXPECT_TRUE(scalar(kDb,
                       QStringLiteral("SELECT ended_at = ends_at FROM numora.competitions "
                                      "WHERE id = ?::uuid"),
                       {first.toString(QUuid::WithoutBraces)})
                    .toBool());
    // Ended by the teacher, the class may start the next round.
    ASSERT_TRUE(net::endCompetition(m_teacher, id).ok());
    // endCompetition is called here without the wasRunning out-pointer.
    EXPECT_FALSE(start(cls, net::DrillMode::Count, 10).isNull());
}

// Answers are stored once even when sent again, and every call from a pupil, token, class or
// competition that does not match is refused without storing anything.
TEST_F(CompetitionTest, ResentBatchIsStoredOnceAndForeignCallsAreRefused) {
    const QString cls = u("五年级四班");
    makeClass(cls, {u("甲"), u("乙")});
    const QUuid id = start(cls, net::DrillMode::Count, 4);
    const auto a = join(id, cls, u("甲"));
    // The first batch stores 3. The same batch again stores 0, and a batch of those three plus seq
    // 4 stores only the 1 new answer, 4 rows in all.
    EXPECT_EQ(submit(a, answers(1, "101", {1.5, 3, 4.25})), 3);
    EXPECT_EQ(submit(a, answers(1, "101", {1.5, 3, 4.25})), 0);
    EXPECT_EQ(submit(a, answers(1, "1010", {1.5, 3, 4.25, 6})), 1);
    EXPECT_EQ(storedAnswers(id), 4);
    // The same join again (a lost reply) is no new join.
    bool isNew = true;
    // Same competition, pupil and token as the first join, so the server answers ok with isNew
    // false.
    ASSERT_TRUE(net::joinCompetition(m_pupil, a, &isNew).ok());
    EXPECT_FALSE(isNew);

    // Same pupil with a new token, as a second running program of 甲 would send.
    net::CompetitionPupil rejoined = a;
    rejoined.token = QUuid::createUuid();
    net::CompetitionPupil never{id, cls, u("乙"), QUuid::createUuid()};
    net::CompetitionPupil otherClass{id, u("三年级一班"), u("小刚"), QUuid::createUuid()};
    net::CompetitionPupil noRoster{id, cls, u("小刚"), QUuid::createUuid()};
    // A random competition id combined with 甲's real token.
    net::CompetitionPupil unknown{QUuid::createUuid(), cls, u("甲"), a.token};
    // join picks joinCompetition, otherwise the answers are submitted; sqlState is the refusal
    // each case must bring.
    struct Case {
        const char* what;
        net::CompetitionPupil pupil;
        QList<net::CompetitionAnswer> answers;
        bool join;
        const char* sqlState;
    };
    // A pupil of another class gets NM005, the same code as an unknown competition, while a name
    // missing from this class's roster gets NM001.
    const QList<Case> cases{
        {"a second join from a restarted program", rejoined, {}, true, net::kJoinedElsewhere},
        {"answers from that program", rejoined, answers(5, "1", {7}), false, net::kJoinedElsewhere},
        {"answers of a pupil who never joined", never, answers(1, "1", {1}), false,
         net::kNoSuchCompetition},
        {"a pupil of another class", otherClass, {}, true, "NM005"},
        {"a pupil on no roster of the class", noRoster, {}, true, "NM001"},
        {"an unknown competition", unknown, answers(5, "1", {7}), false, "NM005"},
        {"an answer beyond the count", a, answers(5, "1", {7}), false, "NM002"},
        {"a malformed answer", a, answers(0, "1", {1}), false, "NM003"},
    };
    for (const Case& c : cases) {
        const net::CallStatus status =
            c.join ? net::joinCompetition(m_pupil, c.pupil)
                   : net::submitCompetitionAnswers(m_pupil, c.pupil, c.answers);
        // Every case must be a refusal by the server, not a failure to reach it.
        EXPECT_EQ(status.outcome, net::CallOutcome::Refused) << c.what;
        EXPECT_EQ(status.sqlState, QLatin1String(c.sqlState)) << c.what;
    }
    // Still 4: none of the refused calls stored an answer.
    EXPECT_EQ(storedAnswers(id), 4);
}

// 42501 is PostgreSQL's insufficient_privilege. The pupils' role reads none of the competition
// relations and may not start, rank or end a competition.
TEST_F(CompetitionTest, PupilRoleReadsNoCompetitionTableAndStartsNothing) {
    for (const char* relation : {"numora.competitions", "numora.competition_joins",
                                 "numora.competition_answers", "numora.competition_list"}) {
        QSqlQuery q(m_pupil);
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(relation))))
            << relation;
        EXPECT_EQ(q.lastError().nativeErrorCode(), QLatin1String("42501")) << relation;
    }
    net::CompetitionStart s{
        u("三年级二班"), 2, net::competitionRangeTitle(2), net::DrillMode::Count, 10, {}, {}};
    QUuid id;
    const net::CallStatus started = net::startCompetition(m_pupil, s, &id);
    EXPECT_EQ(started.sqlState, QLatin1String("42501"));
    QList<net::RankingRow> rows;
    // A random id is used: the rights check refuses the call whatever the id.
    EXPECT_EQ(net::fetchRanking(m_pupil, QUuid::createUuid(), &rows).sqlState,
              QLatin1String("42501"));
    EXPECT_EQ(net::endCompetition(m_pupil, QUuid::createUuid()).sqlState, QLatin1String("42501"));
    // The teachers' side reads the list, and submits nothing in a pupil's name.
    QSqlQuery q(m_teacher);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM numora.competition_list")));
    const net::CompetitionPupil p{QUuid::createUuid(), u("三年级二班"), u("小明"),
                                  QUuid::createUuid()};
    // The teacher's connection trying to join as 小明 is refused with 42501 as well.
    EXPECT_EQ(net::joinCompetition(m_teacher, p).sqlState, QLatin1String("42501"));
}

TEST_F(CompetitionTest, TimedEndFollowsTheServersClockWhateverThePupilsClockSays) {
    // The pure count-down: a reply at which the server stood at 10:00:00 with the end at
    // 10:01:03; the pupil's own clock stands anywhere.
    const QDateTime serverNow(QDate(2026, 3, 4), QTime(10, 0, 0), Qt::UTC);
    const QDateTime endsAt = serverNow.addSecs(63);
    // secondsUntil takes the end, the server's time in the reply, the local time at the reply and
    // the local time now, and gives end − serverNow − (now − localAtReply). That is 63 at once, 63
    // − 62.5 = 0.5 after 62.5 s, and 63 − 70 = −7 after 70 s, whatever the offset between the two
    // clocks.
    for (int offset : {-30, 0, 30, 3600}) {
        const QDateTime localAtReply = serverNow.addSecs(offset);
        EXPECT_DOUBLE_EQ(net::secondsUntil(endsAt, serverNow, localAtReply, localAtReply), 63)
            << offset;
        EXPECT_DOUBLE_EQ(
            net::secondsUntil(endsAt, serverNow, localAtReply, localAtReply.addMSecs(62500)), 0.5)
            << offset;
        EXPECT_DOUBLE_EQ(
            net::secondsUntil(endsAt, serverNow, localAtReply, localAtReply.addSecs(70)), -7)
            << offset;
    }

    const QString cls = u("五年级五班");
    makeClass(cls, {u("甲"), u("乙")});
    // A timed competition of 60 s.
    const QUuid id = start(cls, net::DrillMode::Timed, 60);
    std::optional<net::Competition> current;
    // fetchCurrentCompetition fills current with the class's running competition and leaves it
    // empty when none runs, as checked further down.
    ASSERT_TRUE(net::fetchCurrentCompetition(m_pupil, cls, &current).ok());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->id, id);
    EXPECT_EQ(current->mode, net::DrillMode::Timed);
    EXPECT_EQ(current->rangeTitle, u("2、20以内一步加减法"));
    EXPECT_EQ(current->startsAt.secsTo(current->endsAt), 60);
    // The server sets startsAt about 3 s after its own time in the reply; the test allows 1 s
    // either way.
    EXPECT_NEAR(current->serverNow.msecsTo(current->startsAt), 3000, 1000);
    // A pupil whose clock is 30 s ahead: its reply came at its 30 s later moment.
    net::Competition skewed = *current;
    // Both localAtReply and the local now move by 30 s, so their difference is unchanged. The time
    // left stays about 3 s to the start plus 60 s of drill, 63 s.
    skewed.localAtReply = current->localAtReply.addSecs(30);
    const QDateTime skewedNow = QDateTime::currentDateTimeUtc().addSecs(30);
    const double left = net::secondsLeft(skewed, skewedNow);
    EXPECT_NEAR(left, 63, 1.5);
    // Its timer runs out when the server's clock reaches ends_at.
    const double serverLeft =
        scalar(kDb,
               QStringLiteral("SELECT extract(epoch FROM ends_at - now())::float8 "
                              "FROM numora.competitions WHERE id = ?::uuid"),
               {id.toString(QUuid::WithoutBraces)})
            .toDouble();
    // Checked against the server's own ends_at − now(), read just before, to within half a second.
    EXPECT_NEAR(net::secondsLeft(skewed, QDateTime::currentDateTimeUtc().addSecs(30)), serverLeft,
                0.5);
    EXPECT_NEAR(net::secondsToStart(skewed, skewedNow), 3, 1.5);

    // 甲 joins while the competition still runs; 乙 tries only after the end.
    const auto a = join(id, cls, u("甲"));
    // The server's clock passes the end time.
    ASSERT_TRUE(exec(kDb, QStringLiteral("UPDATE numora.competitions SET starts_at = now() - "
                                         "interval '61 seconds', ends_at = now() - interval "
                                         "'1 second' WHERE id = '%1'")
                              .arg(id.toString(QUuid::WithoutBraces))));
    // With the end in the past, fetchCurrentCompetition leaves current empty.
    ASSERT_TRUE(net::fetchCurrentCompetition(m_pupil, cls, &current).ok());
    EXPECT_FALSE(current);
    const net::CallStatus late =
        net::joinCompetition(m_pupil, {id, cls, u("乙"), QUuid::createUuid()});
    EXPECT_EQ(late.sqlState, QLatin1String(net::kCompetitionOver));
    // Answers within the time still come in after the end (a program that lost the server);
    // none lies beyond it.
    EXPECT_EQ(submit(a, answers(1, "11", {30, 60.9})), 2);
    // The UPDATE made the drill exactly 60 s long, since both times use one now(). The test
    // expects the answer at 60.9 s to be taken and the one at 61.5 s to be refused with NM002.
    EXPECT_EQ(net::submitCompetitionAnswers(m_pupil, a, answers(3, "1", {61.5})).sqlState,
              QLatin1String("NM002"));
}

// A count competition ends once every pupil who joined has called finishCompetition; a pupil who
// never joined does not hold it open.
TEST_F(CompetitionTest, CountCompetitionEndsWhenEveryJoinedPupilFinished) {
    const QString cls = u("五年级六班");
    makeClass(cls, {u("甲"), u("乙"), u("丙")});
    // Notices come through the driver's notification signal, which is only delivered while the
    // event loop runs; that is why heard waits with QTest::qWait.
    QSqlDriver* driver = m_teacher.driver();
    ASSERT_TRUE(driver->subscribeToNotification(QStringLiteral("numora_competition")));
    ASSERT_TRUE(driver->subscribeToNotification(QStringLiteral("numora_competition_answers")));
    QStringList notices;  // "channel payload"
    QObject::connect(
        driver, &QSqlDriver::notification,
        [&](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
            notices.append(channel + QLatin1Char(' ') + payload.toString());
        });
    // Within a second, as the consoles need it.
    const auto heard = [&](const QString& channel, const QString& payload) {
        // Checks 11 times with 100 ms of event processing after each, about 1.1 s at most.
        for (int waited = 0; waited <= 10; ++waited) {
            if (notices.contains(channel + QLatin1Char(' ') + payload)) return true;
            QTest::qWait(100);
        }
        return false;
    };

    const QUuid id = start(cls, net::DrillMode::Count, 2);
    // Starting a competition notifies numora_competition with the class name as payload.
    EXPECT_TRUE(heard(QStringLiteral("numora_competition"), cls));
    const auto a = join(id, cls, u("甲"));
    const auto b = join(id, cls, u("乙"));
    // Cleared so that the wait below sees only notices sent after the joins.
    notices.clear();
    submit(a, answers(1, "11", {1, 2}));
    // An answer batch notifies numora_competition_answers with the competition id, without braces,
    // as payload.
    EXPECT_TRUE(
        heard(QStringLiteral("numora_competition_answers"), id.toString(QUuid::WithoutBraces)));

    bool endedIt = true;
    // 甲 has finished but 乙 is still joined and unfinished, so this call does not end the
    // competition.
    ASSERT_TRUE(net::finishCompetition(m_pupil, a, &endedIt).ok());
    EXPECT_FALSE(endedIt);
    std::optional<net::Competition> current;
    ASSERT_TRUE(net::fetchCurrentCompetition(m_pupil, cls, &current).ok());
    EXPECT_TRUE(current);
    // Cleared so that the end's own notice on numora_competition is the one checked, not the one
    // from the start.
    notices.clear();
    submit(b, answers(1, "01", {1, 3}));
    ASSERT_TRUE(net::finishCompetition(m_pupil, b, &endedIt).ok());
    // 乙 was the last joined pupil to finish, so this call ended the competition.
    EXPECT_TRUE(endedIt);
    EXPECT_TRUE(heard(QStringLiteral("numora_competition"), cls));
    ASSERT_TRUE(net::fetchCurrentCompetition(m_pupil, cls, &current).ok());
    EXPECT_FALSE(current);
    // Each program then saves its drill, marked with the competition; once, and only with the
    // token it joined with.
    const net::DrillSubmission drill = makeDrill(cls, u("甲"), 2, 2);
    EXPECT_EQ(net::submitCompetitionDrill(m_pupil, drill, id, a.token).outcome,
              net::SubmitOutcome::Stored);
    // A second save of the same drill id is AlreadyStored, not a second row.
    EXPECT_EQ(net::submitCompetitionDrill(m_pupil, drill, id, a.token).outcome,
              net::SubmitOutcome::AlreadyStored);
    EXPECT_EQ(scalar(kDb,
                     QStringLiteral("SELECT competition_id::text FROM numora.drills "
                                    "WHERE id = ?::uuid"),
                     {drill.id.toString(QUuid::WithoutBraces)})
                  .toString(),
              id.toString(QUuid::WithoutBraces));
    // A drill of 乙 sent with a token other than the one 乙 joined with is refused.
    const net::SubmitResult foreign = net::submitCompetitionDrill(
        m_pupil, makeDrill(cls, u("乙"), 2, 1), id, QUuid::createUuid());
    EXPECT_EQ(foreign.outcome, net::SubmitOutcome::Refused) << foreign.message.toStdString();

    // 丙 never joined: the competition did not wait for it.
    const QList<net::RankingRow> rows = ranking(id);
    // Three rows, 丙 included, with the two finished pupils first.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].status, net::RankingStatus::Finished);
    EXPECT_EQ(rows[1].status, net::RankingStatus::Finished);
    EXPECT_EQ(rows[2].status, net::RankingStatus::NotJoined);
}

// Batches commit without waiting for the disk; the drill at the end commits durably and
// brings back any answer a batch lost on the way, so the ranking ends whole.
TEST_F(CompetitionTest, DrillAtTheEndFillsInAnswersItsBatchesLost) {
    const QString cls = u("六年级九班");
    makeClass(cls, {u("丁")});
    const QUuid id = start(cls, net::DrillMode::Count, 3);
    const auto d = join(id, cls, u("丁"));
    submit(d, answers(1, "1", {1}));  // only the first batch arrived
    // The drill reports 3 answered and 2 right, more than the single answer that arrived, and the
    // ranking then shows the drill's 3/2.
    const net::DrillSubmission drill = makeDrill(cls, u("丁"), 3, 2);
    ASSERT_EQ(net::submitCompetitionDrill(m_pupil, drill, id, d.token).outcome,
              net::SubmitOutcome::Stored);
    const QList<net::RankingRow> rows = ranking(id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].answered, 3);
    EXPECT_EQ(rows[0].correct, 2);
}

// Answers acknowledged before a restart survive it. A batch that failed while the server was down
// can be sent again whole afterwards, overlap included.
TEST_F(CompetitionTest, ServerStoppedMidCompetitionLosesNoAnswer) {
    const QString cls = u("五年级七班");
    makeClass(cls, {u("甲")});
    const QUuid id = start(cls, net::DrillMode::Count, 10);
    const auto a = join(id, cls, u("甲"));
    EXPECT_EQ(submit(a, answers(1, "11", {1, 2})), 2);

    ASSERT_TRUE(stopServer());
    const QList<net::CompetitionAnswer> waiting = answers(3, "101", {3, 4, 5});
    const net::CallStatus lost = net::submitCompetitionAnswers(m_pupil, a, waiting);
    // Failed, not Refused: the server never judged this batch.
    EXPECT_EQ(lost.outcome, net::CallOutcome::Failed) << lost.message.toStdString();
    ASSERT_TRUE(startServer());

    // The program connects again and sends what waited, and what was acknowledged before.
    m_pupil.close();
    // openConnection gives an empty QString when the connection opened. Both old connections died
    // with the restart and are reopened here.
    ASSERT_EQ(net::openConnection(m_pupil), QString());
    m_teacher.close();
    ASSERT_EQ(net::openConnection(m_teacher), QString());
    // Of the five answers sent again, seq 1 and 2 were stored before the stop, so only seq 3 to 5
    // count: 3.
    EXPECT_EQ(submit(a, answers(1, "11", {1, 2}) + waiting), 3);
    EXPECT_EQ(storedAnswers(id), 5);
    const QList<net::RankingRow> rows = ranking(id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].answered, 5);
    // 4 right: both of "11" and two of "101".
    EXPECT_EQ(rows[0].correct, 4);
}

// numora-admin starts a competition on range 1 from a bank folder, refuses a second start and one
// without the folder, then ends the competition and writes its ranking as CSV.
TEST_F(CompetitionTest, AdminStartsWithTheSelfMadeBankAndWritesTheRanking) {
    const QString cls = u("三年级二班");
    QTemporaryDir dir;
    // The bank is two files, make.tm with the questions and make.da with the answers, one per line
    // with CRLF line ends, written here in GBK.
    for (const auto& [name, text] :
         {std::pair{"make.tm", "3+4=\r\n十加五=\r\n"}, std::pair{"make.da", "7\r\n15\r\n"}}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGbk(u(text)));
    }
    const QStringList startArgs{QStringLiteral("competition"), QStringLiteral("start"),
                                QStringLiteral("--class"),     cls,
                                QStringLiteral("--range"),     QStringLiteral("1"),
                                QStringLiteral("--mode"),      QStringLiteral("count"),
                                QStringLiteral("--amount"),    QStringLiteral("3"),
                                QStringLiteral("--bank-dir"),  dir.path()};
    const AdminRun started = runAdmin(kDb, startArgs);
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    // The start prints the new competition's id on stdout.
    const QUuid id = QUuid::fromString(started.out.trimmed());
    ASSERT_FALSE(id.isNull()) << started.out.toStdString();

    const AdminRun again = runAdmin(kDb, startArgs);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains(u("这个班级的比赛还在进行。"))) << again.err.toStdString();
    // Without the bank's folder, range 1 is refused before anything is sent.
    const AdminRun noBank = runAdmin(kDb, startArgs.mid(0, startArgs.size() - 2));
    // mid drops the last two arguments, --bank-dir and its folder, and the program then exits with
    // 2.
    EXPECT_EQ(noBank.exitCode, 2);

    std::optional<net::Competition> current;
    ASSERT_TRUE(net::fetchCurrentCompetition(m_pupil, cls, &current).ok());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->id, id);
    EXPECT_EQ(current->rangeNumber, 1);
    EXPECT_EQ(current->rangeTitle, u("1、自制题库"));
    EXPECT_EQ(current->mode, net::DrillMode::Count);
    EXPECT_EQ(current->amount, 3);
    // The bank arrives line by line, decoded from GBK, with the CRLF ends removed.
    EXPECT_EQ(current->bankQuestions, (QStringList{u("3+4="), u("十加五=")}));
    EXPECT_EQ(current->bankAnswers, (QStringList{u("7"), u("15")}));

    // 小明 and "=1+1" join; 小红 stays out and shows as not joined in the CSV.
    const auto ming = join(id, cls, u("小明"));
    const auto formula = join(id, cls, QStringLiteral("=1+1"));
    submit(ming, answers(1, "110", {2, 4, 6}));
    submit(formula, answers(1, "1", {8}));
    // The drill began a while ago, so the end falls after these answers.
    ASSERT_TRUE(exec(kDb, QStringLiteral("UPDATE numora.competitions SET starts_at = now() - "
                                         "interval '100 seconds' WHERE id = '%1'")
                              .arg(id.toString(QUuid::WithoutBraces))));
    // starts_at now lies 100 s back, so both batches, the last at 8 s, fall inside the drill that
    // this admin end closes.
    const AdminRun ended =
        runAdmin(kDb, {QStringLiteral("competition"), QStringLiteral("end"), QStringLiteral("--id"),
                       id.toString(QUuid::WithoutBraces)});
    EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();

    // The ranking command writes the CSV to the path given after --id.
    const QString path = dir.filePath(QStringLiteral("ranking.csv"));
    const AdminRun written =
        runAdmin(kDb, {QStringLiteral("competition"), QStringLiteral("ranking"),
                       QStringLiteral("--id"), id.toString(QUuid::WithoutBraces), path});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // UTF-8 with a byte-order mark and CRLF line ends. 小明 has 3 answered, 2 right, 2/3 = 66.7 %,
    // and 3 in 6 s = 30.0 per minute; =1+1 has 1 in 8 s = 7.5. The name =1+1 is written as '=1+1
    // so that a spreadsheet takes it as text. 小红 has no place and empty figures.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") +
                               u("名次,姓名,完成题数,正确题数,正确率,每分钟题数,状态\r\n"
                                 "1,小明,3,2,66.7,30.0,未完成\r\n"
                                 "2,'=1+1,1,1,100.0,7.5,未完成\r\n"
                                 ",小红,0,0,,,未加入\r\n")
                                   .toUtf8());

    const AdminRun unknown = runAdmin(
        kDb, {QStringLiteral("competition"), QStringLiteral("ranking"), QStringLiteral("--id"),
              QUuid::createUuid().toString(QUuid::WithoutBraces), path});
    // An unknown competition id makes the ranking command exit nonzero.
    EXPECT_NE(unknown.exitCode, 0);
}
