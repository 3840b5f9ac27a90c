/*
 * Finds, lists and applies the numbered SQL files that make up the server schema. findSqlFolder
 * picks the folder, and sqlFiles lists its NNN_name.sql files in name order, refusing two with the
 * same number. applySqlFiles first makes the numora schema and its schema_version table. It then
 * runs each file not yet recorded there, each in its own transaction together with its version
 * row, and stops at the first failure. It returns the names applied by this run.
 */
#include "admin/schema_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "base/app_error.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "net/server_calls.h"

namespace numora::admin {

namespace {

// Upper bound of 4 MiB passed to readFileBytes for each SQL file.
constexpr qint64 kSqlFileLimit = 4 * 1024 * 1024;

bool exec(QSqlDatabase& db, const QString& statement, QString* error) {
    QSqlQuery q(db);
    if (q.exec(statement)) return true;
    *error = net::errorText(q.lastError(), db);
    return false;
}

}  // namespace

QList<SqlFile> sqlFiles(const QString& folder, QString* error) {
    // Three digits, an underscore, letters, digits or underscores, then .sql: "001_roles.sql" is
    // taken, while "1_roles.sql" and "notes.sql" are skipped.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{3})_[A-Za-z0-9_]+\\.sql$"));
    QList<SqlFile> files;
    const QDir dir(folder);
    if (!dir.exists()) {
        *error = QStringLiteral("no folder of SQL files at %1").arg(folder);
        return {};
    }
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = pattern.match(info.fileName());
        if (!m.hasMatch()) continue;
        const int version = m.captured(1).toInt();
        // Comparing with the last entry is enough: in name order, "002_a.sql" and "002_b.sql" sit
        // next to each other, because anything sorting between them also starts with "002_".
        if (!files.isEmpty() && files.last().version == version) {
            *error = QStringLiteral("%1 and %2 share the number %3")
                         .arg(files.last().name, info.fileName(), m.captured(1));
            return {};
        }
        files.append({version, info.fileName(), info.filePath()});
    }
    // An empty list is the caller's failure signal, and error says why.
    if (files.isEmpty()) *error = QStringLiteral("no NNN_name.sql file in %1").arg(folder);
    return files;
}

// Order: --sql-dir, then NUMORA_SQL_DIR, then share/numora-server/sql beside the binary's parent
// folder, then the fixed system path.
QString findSqlFolder(const QString& option) {
    if (!option.isEmpty()) return option;
    const QString env = qEnvironmentVariable("NUMORA_SQL_DIR");
    if (!env.isEmpty()) return env;
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/numora-server/sql");
    if (QFileInfo(beside).isDir()) return QDir::cleanPath(beside);
    return QStringLiteral("/usr/share/numora-server/sql");
}

QStringList applySqlFiles(QSqlDatabase& db, const QList<SqlFile>& files, QString* error) {
    QStringList applied;
    // IF NOT EXISTS: a second run changes nothing here.
    if (!db.transaction() ||
        !exec(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS numora"), error) ||
        !exec(db,
              QStringLiteral("CREATE TABLE IF NOT EXISTS numora.schema_version ("
                             "version integer PRIMARY KEY, name text NOT NULL, "
                             "applied_at timestamptz NOT NULL DEFAULT now())"),
              error) ||
        !db.commit()) {
        // When transaction() or commit() was the failing step, exec wrote nothing, so the driver's
        // own last error is used.
        if (error->isEmpty()) *error = net::errorText(db.lastError(), db);
        db.rollback();
        return applied;
    }
    for (const SqlFile& file : files) {
        QByteArray text;
        try {
            text = readFileBytes(file.path, kSqlFileLimit);
        } catch (const AppError& e) {
            *error = e.message();
            return applied;
        }
        if (text.size() > kSqlFileLimit) {
            *error = QStringLiteral("%1 is too large").arg(file.name);
            return applied;
        }
        if (!db.transaction()) {
            *error = net::errorText(db.lastError(), db);
            return applied;
        }
        // Two administrators at once: the second waits here and then finds the file applied.
        QString stepError;
        QSqlQuery known(db);
        bool ok =
            exec(db, QStringLiteral("LOCK TABLE numora.schema_version IN EXCLUSIVE MODE"),
                 &stepError) &&
            known.prepare(QStringLiteral("SELECT 1 FROM numora.schema_version WHERE version = ?"));
        if (ok) {
            known.addBindValue(file.version);
            ok = known.exec();
            if (!ok) stepError = net::errorText(known.lastError(), db);
        }
        // Already recorded: the rollback releases the lock and the file is skipped.
        if (ok && known.next()) {
            db.rollback();
            continue;
        }
        QSqlQuery record(db);
        // RESET ROLE undoes any SET ROLE the file made, so the version row is written as the
        // connecting role. The file's statements and its row commit together or not at all.
        ok = ok && exec(db, QString::fromUtf8(text), &stepError) &&
             exec(db, QStringLiteral("RESET ROLE"), &stepError) &&
             record.prepare(
                 QStringLiteral("INSERT INTO numora.schema_version (version, name) VALUES (?, ?)"));
        if (ok) {
            record.addBindValue(file.version);
            record.addBindValue(file.name);
            ok = record.exec();
            if (!ok) stepError = net::errorText(record.lastError(), db);
        }
        if (ok && !db.commit()) {
            ok = false;
            stepError = net::errorText(db.lastError(), db);
        }
        // Only the failing file is rolled back; files before it stay committed and are the ones
        // returned.
        if (!ok) {
            db.rollback();
            *error = QStringLiteral("%1: %2").arg(file.name, stepError);
            return applied;
        }
        applied.append(file.name);
    }
    return applied;
}

}  // namespace numora::admin
