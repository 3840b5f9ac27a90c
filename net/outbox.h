#pragma once

// Drills on their way to the server: one file <uuid>.json per drill in the outbox folder,
// written whole by the program's one writer before the first attempt and removed only after
// the server's commit. A drill the server refused moves to rejected/ beside a <uuid>.txt
// with the server's reason, and is never sent again.

#include <QString>
#include <QStringList>
#include <QUuid>

#include "net/drill_submission.h"

namespace numora::net {

class Outbox {
  public:
    explicit Outbox(QString folder);

    const QString& folder() const { return m_folder; }
    QString rejectedFolder() const;

    // Writes the drill's file (the folders made mode 0700 when missing); throws AppError
    // "Cannot create file <path>" when it cannot.
    void put(const DrillSubmission& drill) const;

    // The waiting drills' ids, oldest file first.
    QList<QUuid> pending() const;
    int pendingCount() const;
    int rejectedCount() const;

    QString pathOf(const QUuid& id) const;
    // The file's bytes; empty when it cannot be read.
    QByteArray read(const QUuid& id) const;
    // After the server's commit.
    void remove(const QUuid& id) const;
    // Moves the file to rejected/ with the reason beside it; false when it could not be moved
    // (it then stays and is tried again).
    bool reject(const QUuid& id, const QString& reason) const;

  private:
    QString m_folder;
};

}  // namespace numora::net
