#pragma once

// A finished drill as the server stores it, and its outbox file.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "drill/finished_drill.h"

namespace numora::net {

struct DrillAnswer {
    QString question;  // the question as shown
    QString typed;     // what the pupil typed
    bool right = false;
    double seconds = 0;  // since the drill's start
};

enum class DrillMode { Timed, Count };

struct DrillSubmission {
    QUuid id;  // made at log-in; a retried submission is stored once
    QString className;
    QString pupil;
    QDateTime startedAt;
    QString rangeTitle;
    DrillMode mode = DrillMode::Timed;
    int amount = 0;    // seconds (timed) or questions (count), as the amount box gave it
    int answered = 0;  // 完成题数
    int correct = 0;   // 正确题数
    int seconds = 0;   // the drill's time
    QList<DrillAnswer> answers;
    // A drill of a class competition: the competition and the program's join token (both
    // null for an ordinary drill).
    QUuid competition;
    QUuid joinToken;
};

// A drill the session finished, as the pupil of the class submits it. A drill without a start
// time (none can finish so, but an outbox file must never lack it) gets the present moment.
DrillSubmission submissionOf(const FinishedDrill& drill, const QString& className,
                             const QString& pupil);

// "timed" or "count", as the server stores the mode.
QString modeName(DrillMode mode);

// The answers as the JSON array the server's submit_drill takes.
QByteArray answersJson(const DrillSubmission& drill);

// The outbox file: the whole drill as a JSON object, UTF-8.
QByteArray drillToJson(const DrillSubmission& drill);
// nullopt for bytes that are no such object (a damaged file).
std::optional<DrillSubmission> drillFromJson(const QByteArray& bytes);

}  // namespace numora::net
