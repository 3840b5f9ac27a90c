#pragma once

// Small records written the way the drill writes them, for the tests that read them back.

#include <QByteArray>
#include <QList>
#include <QString>

#include "base/gbk.h"
#include "files/rows.h"
#include "files/training_record.h"

namespace numora::test {

struct Answer {
    const char* question;  // UTF-8
    long double typed;
    bool right;
};

// Record lines numbered from 1 for the answers given.
inline Rows answerLines(const QList<Answer>& answers) {
    Rows rows;
    int n = 0;
    for (const Answer& a : answers)
        rows.append(recordLine(++n, toGbk(QString::fromUtf8(a.question)), a.typed, a.right));
    return rows;
}

// A finished timed record: the lines, then the summary of a drill of amountSeconds.
inline QByteArray timedRecord(const QList<Answer>& answers, const QString& amount = "60") {
    int right = 0;
    for (const Answer& a : answers) right += a.right ? 1 : 0;
    return joinRows(answerLines(answers) + timedSummary(amount, int(answers.size()), right));
}

// A finished fixed-count record that took the given seconds.
inline QByteArray countRecord(const QList<Answer>& answers, int seconds,
                              const QString& amount = "10") {
    int right = 0;
    for (const Answer& a : answers) right += a.right ? 1 : 0;
    return joinRows(answerLines(answers) + countSummary(amount, seconds, right));
}

}  // namespace numora::test
