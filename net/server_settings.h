#pragma once

// Where the school's server is and how to log in: the [server] section of numora.conf.

#include <QString>
#include <optional>

class QSqlDatabase;

namespace numora::net {

// Seconds before giving up a connection attempt or a statement: then the drill waits in the
// outbox and the window hears of it.
constexpr int kTimeoutSeconds = 10;

struct ServerSettings {
    QString host;
    int port = 5432;
    QString dbname = QStringLiteral("numora");
    QString user;
    QString password;  // empty: from passfile, or libpq's own ~/.pgpass
    QString passfile;
    QString sslmode = QStringLiteral("prefer");
    QString sslrootcert;  // for sslmode=verify-full with the school's own certificate authority
    QString className;    // class=: the class this computer's pupils belong to
};

struct LoadedSettings {
    std::optional<ServerSettings> server;  // nullopt: no [server] section, the stand-alone edition
    QString error;                         // a [server] section that cannot be used, and why
};

// Reads the [server] section of an INI file (numora.conf). A missing file or section gives the
// stand-alone edition; a section without host, user or class, or with a port that is no
// number from 1 to 65535, gives an error that names the key (never a value).
LoadedSettings loadServerSettings(const QString& iniPath);

// What the [server] section holds, with no key required and no value checked beyond the port
// (a port that is no number from 1 to 65535 is left at 5432): for a teacher's log-in, which
// takes the server from it and the name and password from the teacher. nullopt without the
// file or the section.
std::optional<ServerSettings> readServerSection(const QString& iniPath);

// Gives a fresh QSqlDatabase of the QPSQL driver the settings, with the timeouts and libpq's
// TCP keep-alive, so a cut network is noticed within kTimeoutSeconds too.
void applySettings(const ServerSettings& settings, QSqlDatabase& db);

// The connect options every connection of the program uses (libpq keywords, separated by
// ";" for QPSQL): timeouts and keep-alives.
QString timeoutOptions();

// A value quoted for a libpq connection string ('...' with \ and ' escaped).
QString conninfoQuoted(const QString& value);

// The message with every occurrence of the password replaced, so no error text shown, logged
// or stored holds it.
QString withoutPassword(QString message, const QString& password);

}  // namespace numora::net
