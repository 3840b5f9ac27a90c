#pragma once

// What a finished drill hands on once its record is saved: the figures of the record's
// summary and every judged answer, for the school's server.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace numora {

struct AnsweredQuestion {
    QString question;  // as shown
    QString typed;     // as typed
    bool right = false;
    double seconds = 0;  // on the drill's clock since the start press, to the millisecond
};

struct FinishedDrill {
    QUuid id;  // made at log-in, so a drill sent twice is known as one
    QDateTime startedAt;
    QString rangeTitle;  // the range as listed, without the trailing "训练"
    bool timed = true;
    int amount = 0;    // seconds or questions, as the amount box gave it
    int answered = 0;  // 完成题数
    int correct = 0;   // 正确题数
    int seconds = 0;   // the drill's clock at the end
    QList<AnsweredQuestion> answers;
};

}  // namespace numora
