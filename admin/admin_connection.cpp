/*
 * Builds a QPSQL connection named "admin" from an optional libpq connection string. libpq parses
 * the string, whether keyword=value pairs or a URI. Host, port, dbname, user and password go into
 * QSqlDatabase's own fields, and every other keyword set in the string is passed on as a QPSQL
 * connect option. Whatever the string leaves unset falls to libpq's environment, with two
 * exceptions: the database defaults to numora when neither PGDATABASE nor dbname names one, and a
 * connect timeout is added unless the string or PGCONNECT_TIMEOUT gives one.
 */
#include "admin/admin_connection.h"

#include <libpq-fe.h>

#include <QStringList>

#include "net/server_settings.h"

namespace numora::admin {

QSqlDatabase adminDatabase(const QString& conninfo, QString* error) {
    // The fixed name "admin" replaces any earlier connection of that name; an invalid result with
    // no error text is what main reports as a missing driver.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
    bool namedDatabase = !qEnvironmentVariableIsEmpty("PGDATABASE");
    QStringList options;
    bool timeoutGiven = false;
    if (!conninfo.isEmpty()) {
        char* parseError = nullptr;
        PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &parseError);
        if (!parsed) {
            // libpq's message names the fault, never the string's values.
            *error = QStringLiteral("--db: ") +
                     (parseError ? QString::fromUtf8(parseError).trimmed()
                                 : QStringLiteral("cannot read the connection string"));
            PQfreemem(parseError);
            return QSqlDatabase();
        }
        // The parsed array holds every keyword libpq knows and ends at a null keyword; keywords
        // the string did not set have a null val and are skipped, so the environment still
        // supplies them.
        for (PQconninfoOption* o = parsed; o->keyword; ++o) {
            if (!o->val) continue;
            const QString key = QString::fromUtf8(o->keyword);
            const QString value = QString::fromUtf8(o->val);
            if (key == QLatin1String("host")) {
                db.setHostName(value);
            } else if (key == QLatin1String("port")) {
                bool ok = false;
                const int port = value.toInt(&ok);
                if (!ok) {
                    *error = QStringLiteral("--db: port is no number");
                    PQconninfoFree(parsed);
                    return QSqlDatabase();
                }
                db.setPort(port);
            } else if (key == QLatin1String("dbname")) {
                db.setDatabaseName(value);
                namedDatabase = true;
            } else if (key == QLatin1String("user")) {
                db.setUserName(value);
            } else if (key == QLatin1String("password")) {
                db.setPassword(value);
            } else {
                // QPSQL turns every ";" of its options into a blank.
                if (value.contains(QLatin1Char(';'))) {
                    *error = QStringLiteral("--db: the value of %1 must not hold \";\"").arg(key);
                    PQconninfoFree(parsed);
                    return QSqlDatabase();
                }
                if (key == QLatin1String("connect_timeout")) timeoutGiven = true;
                options << key + QLatin1Char('=') + net::conninfoQuoted(value);
            }
        }
        PQconninfoFree(parsed);
    }
    // Example: no --db and PGDATABASE unset gives the database numora; PGDATABASE=school leaves
    // the name to libpq.
    if (!namedDatabase) db.setDatabaseName(QStringLiteral("numora"));
    // An explicit connect_timeout or PGCONNECT_TIMEOUT wins over net::kTimeoutSeconds.
    if (!timeoutGiven && qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        options << QStringLiteral("connect_timeout=%1").arg(net::kTimeoutSeconds);
    options << QStringLiteral("application_name=numora-admin");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

}  // namespace numora::admin
