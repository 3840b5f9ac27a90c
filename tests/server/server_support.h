#pragma once

// Helpers for the tests against the real PostgreSQL server that pg_server.sh started: its
// superuser's connection comes from PGHOST, PGPORT, PGUSER and PGPASSWORD.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "net/drill_submission.h"
#include "net/server_settings.h"

namespace numora::servertest {

// The numora_pupil password every test database is set up with.
QString pupilPassword();

// A connection as the server's superuser (or another login) to a database, opened; the name
// must be unique among the test's open connections.
QSqlDatabase connect(const QString& connectionName, const QString& dbname,
                     const QString& user = QString(), const QString& password = QString());
void disconnect(const QString& connectionName);

// One value of a statement with bound values, run as the superuser in dbname; an invalid
// QVariant when the statement failed.
QVariant scalar(const QString& dbname, const QString& sql, const QVariantList& values = {});
// Runs a statement as the superuser in dbname; false when it failed.
bool exec(const QString& dbname, const QString& sql);

// A fresh empty database.
void createDatabase(const QString& dbname);

struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};
// numora-admin with these arguments against dbname, standard input given.
AdminRun runAdmin(const QString& dbname, const QStringList& args, const QByteArray& input = {});

// A database made and set up by numora-admin init with the pupils' password, with the roster
// 三年级二班: 小明, 小红, =1+1 and 三年级一班: 小刚.
void createNumoraDatabase(const QString& dbname);

// The pupils' [server] settings for a database and class.
net::ServerSettings pupilSettings(const QString& dbname, const QString& className);

// A count drill with answered answers, the first correct of them right.
net::DrillSubmission makeDrill(const QString& className, const QString& pupil, int answered = 3,
                               int correct = 2);

// Stops or starts the test's server again.
bool stopServer();
bool startServer();

}  // namespace numora::servertest
