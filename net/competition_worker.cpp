// The network thread's part in a class competition on a pupil's computer: hearing of the
// class's competitions, joining, and the answers going out as they happen. Answers are kept
// in memory and, from their first batch on, in a file of the outbox's competition/ folder
// until the server stored them, so a pupil whose network drops keeps drilling and the answers
// join the ranking once it is back, after a restart of the program too.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

#include "base/app_error.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "net/net_worker.h"

namespace numora::net {

namespace {

// How long a failed batch waits before the next try: a server away is not asked twice a
// second.
constexpr qint64 kAnswerRetryMilliseconds = 5000;
constexpr qint64 kAnswersFileLimit = 32 * 1024 * 1024;

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

QByteArray answersFileBytes(const CompetitionPupil& pupil,
                            const QList<CompetitionAnswer>& answers) {
    const QJsonObject o{
        {QStringLiteral("competition"), idText(pupil.competition)},
        {QStringLiteral("class"), pupil.className},
        {QStringLiteral("pupil"), pupil.pupil},
        {QStringLiteral("token"), idText(pupil.token)},
        {QStringLiteral("answers"),
         QJsonDocument::fromJson(competitionAnswersJson(answers)).array()},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool readAnswersFile(const QByteArray& bytes, CompetitionPupil* pupil,
                     QList<CompetitionAnswer>* answers) {
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    pupil->competition = QUuid::fromString(o.value(QStringLiteral("competition")).toString());
    pupil->className = o.value(QStringLiteral("class")).toString();
    pupil->pupil = o.value(QStringLiteral("pupil")).toString();
    pupil->token = QUuid::fromString(o.value(QStringLiteral("token")).toString());
    if (pupil->competition.isNull() || pupil->token.isNull() || pupil->pupil.isEmpty())
        return false;
    for (const QJsonValue& v : o.value(QStringLiteral("answers")).toArray()) {
        const QJsonObject a = v.toObject();
        answers->append(
            {a.value(QStringLiteral("seq")).toInt(), a.value(QStringLiteral("question")).toString(),
             a.value(QStringLiteral("typed")).toString(), a.value(QStringLiteral("right")).toBool(),
             a.value(QStringLiteral("seconds")).toDouble()});
    }
    return true;
}

}  // namespace

QString NetWorker::answersKey(const CompetitionPupil& pupil) {
    return idText(pupil.competition) + QLatin1Char('_') + idText(pupil.token);
}

QString NetWorker::answersFile(const QString& key) const {
    return m_outbox.folder() + QStringLiteral("/competition/") + key + QStringLiteral(".json");
}

void NetWorker::loadAnswerFiles() {
    if (m_outbox.folder().isEmpty()) return;
    const QDir folder(m_outbox.folder() + QStringLiteral("/competition"));
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        PendingAnswers pending;
        try {
            if (!readAnswersFile(readFileBytes(folder.filePath(name), kAnswersFileLimit),
                                 &pending.pupil, &pending.answers))
                continue;
        } catch (const AppError&) {
            continue;
        }
        const QString key = answersKey(pending.pupil);
        if (name != key + QStringLiteral(".json")) continue;
        m_pendingAnswers.insert(key, pending);
    }
}

void NetWorker::writeAnswersFile(PendingAnswers& pending, const QString& key) {
    if (pending.written || m_outbox.folder().isEmpty()) return;
    QDir().mkpath(m_outbox.folder() + QStringLiteral("/competition"));
    try {
        writeFileAtomically(answersFile(key), answersFileBytes(pending.pupil, pending.answers));
        pending.written = true;
    } catch (const AppError&) {
        // Kept in memory and tried again with the next batch.
    }
}

void NetWorker::watchCompetitions() {
    m_watchCompetitions = true;
    if (ensureOpen()) fetchCompetition();
}

void NetWorker::fetchCompetition() {
    if (!m_watchCompetitions || !ensureOpen()) return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    std::optional<Competition> competition;
    const CallStatus status = fetchCurrentCompetition(db, m_settings.className, &competition);
    if (status.outcome == CallOutcome::Failed) {
        dropConnection(status.message);
        return;
    }
    if (status.ok()) emit competitionChanged(competition);
}

void NetWorker::joinCompetition(const CompetitionPupil& pupil) {
    m_drilling = pupil;
    if (!ensureOpen()) {
        // Joined once the server is back: the answers are kept meanwhile.
        emit competitionJoined(pupil.competition, QString());
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const CallStatus status = net::joinCompetition(db, pupil);
    if (status.outcome == CallOutcome::Failed) dropConnection(status.message);
    if (status.outcome == CallOutcome::Refused) m_drilling.reset();
    if (status.ok()) m_sinceSent.start();
    emit competitionJoined(pupil.competition,
                           status.outcome == CallOutcome::Refused
                               ? (status.message.isEmpty() ? status.sqlState : status.message)
                               : QString());
}

void NetWorker::addCompetitionAnswer(const CompetitionPupil& pupil,
                                     const CompetitionAnswer& answer) {
    PendingAnswers& pending = m_pendingAnswers[answersKey(pupil)];
    pending.pupil = pupil;
    pending.answers.append(answer);
    pending.written = false;
}

bool NetWorker::flushAnswersOf(const QString& key) {
    auto it = m_pendingAnswers.find(key);
    if (it == m_pendingAnswers.end()) return true;
    writeAnswersFile(*it, key);
    if (!ensureOpen()) return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // A program that lost its connection before it could join joins now, with its token.
    if (m_drilling && answersKey(*m_drilling) == key) {
        const CallStatus joined = net::joinCompetition(db, it->pupil);
        if (joined.outcome == CallOutcome::Failed) {
            dropConnection(joined.message);
            return false;
        }
    }
    const CallStatus status = submitCompetitionAnswers(db, it->pupil, it->answers);
    if (status.outcome == CallOutcome::Failed) {
        dropConnection(status.message);
        return false;
    }
    // Stored, or refused for good (a competition the pupil never got into): either way these
    // answers are never sent again.
    QFile::remove(answersFile(key));
    m_pendingAnswers.erase(it);
    m_sinceSent.start();
    return true;
}

void NetWorker::sendCompetitionAnswers() {
    if (!m_started) return;
    if (m_sinceFailure.isValid() && m_sinceFailure.elapsed() < kAnswerRetryMilliseconds) return;
    bool failed = false;
    const QStringList keys = m_pendingAnswers.keys();
    for (const QString& key : keys) {
        // Written at once even when the server is away, so nothing typed is lost.
        writeAnswersFile(m_pendingAnswers[key], key);
    }
    for (const QString& key : keys)
        if (!flushAnswersOf(key)) {
            failed = true;
            break;
        }
    // The heartbeat: the ranking tells a pupil who is drilling from one whose link dropped.
    if (!failed && m_drilling && m_pendingAnswers.isEmpty() &&
        (!m_sinceSent.isValid() || m_sinceSent.elapsed() >= kHeartbeatMilliseconds)) {
        if (ensureOpen()) {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            const CallStatus status = submitCompetitionAnswers(db, *m_drilling, {});
            if (status.outcome == CallOutcome::Failed) {
                dropConnection(status.message);
                failed = true;
            } else {
                m_sinceSent.start();
            }
        } else {
            failed = true;
        }
    }
    if (failed)
        m_sinceFailure.start();
    else
        m_sinceFailure.invalidate();
}

bool NetWorker::submitCompetitionDrillOf(QSqlDatabase& db, const DrillSubmission& drill,
                                         SubmitResult* result) {
    const CompetitionPupil pupil{drill.competition, drill.className, drill.pupil, drill.joinToken};
    if (!flushAnswersOf(answersKey(pupil))) return false;
    *result = submitCompetitionDrill(db, drill, drill.competition, drill.joinToken);
    if (result->outcome == SubmitOutcome::Stored ||
        result->outcome == SubmitOutcome::AlreadyStored) {
        const CallStatus finished = finishCompetition(db, pupil);
        if (finished.outcome == CallOutcome::Failed) {
            *result = {SubmitOutcome::Failed, finished.message};
            return true;
        }
        if (m_drilling && answersKey(*m_drilling) == answersKey(pupil)) m_drilling.reset();
    }
    return true;
}

}  // namespace numora::net
