/*
 * Reads the [server] group of an INI file through readSection, which trims values and keeps the
 * struct's defaults, and judges the result two ways: readServerSection returns what is there,
 * while loadServerSettings refuses a bad port, a missing required key, or ";" in a connect option,
 * naming the key. applySettings turns the settings into QPSQL connection properties and libpq
 * connect options quoted by conninfoQuoted. withoutPassword masks the password in messages.
 */
#include "net/server_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QStringList>

namespace numora::net {

namespace {

struct SectionRead {
    ServerSettings settings;
    // Set for port text that is present but invalid; the port itself stays 5432, so
    // readServerSection can ignore the flag.
    bool badPort = false;
};

std::optional<SectionRead> readSection(const QString& iniPath) {
    // A missing path or a directory gives nullopt before QSettings is asked.
    if (!QFileInfo(iniPath).isFile()) return std::nullopt;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (!ini.childGroups().contains(QStringLiteral("server"))) return std::nullopt;
    ini.beginGroup(QStringLiteral("server"));
    SectionRead out;
    ServerSettings& s = out.settings;
    // Only an absent key takes the fallback. "dbname=" reads as empty, and loadServerSettings then
    // reports dbname missing.
    const auto text = [&ini](const char* key, const QString& fallback = QString()) {
        return ini.value(QLatin1String(key), fallback).toString().trimmed();
    };
    s.host = text("host");
    s.dbname = text("dbname", s.dbname);
    s.user = text("user");
    // Unquoted, QSettings ends a value at ";" and reads one with "," as a list: a password
    // holding those (or blanks at its ends) stands in double quotes, as init prints it.
    const QVariant password = ini.value(QStringLiteral("password"));
    // Unquoted password=a,b reads as the list a and b and is joined back to "a,b". The password is
    // not trimmed.
    s.password = password.typeId() == QMetaType::QStringList
                     ? password.toStringList().join(QLatin1Char(','))
                     : password.toString();
    s.passfile = text("passfile");
    s.sslmode = text("sslmode", s.sslmode);
    s.sslrootcert = text("sslrootcert");
    s.className = text("class");
    const QString portText = text("port");
    if (!portText.isEmpty()) {
        bool ok = false;
        // "8080" is taken; "80x" fails to parse and "70000" is out of range, so both set badPort.
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            out.badPort = true;
        else
            s.port = port;
    }
    return out;
}

}  // namespace

std::optional<ServerSettings> readServerSection(const QString& iniPath) {
    const std::optional<SectionRead> read = readSection(iniPath);
    if (!read) return std::nullopt;
    return read->settings;
}

LoadedSettings loadServerSettings(const QString& iniPath) {
    LoadedSettings out;
    const std::optional<SectionRead> read = readSection(iniPath);
    if (!read) return out;
    if (read->badPort) {
        out.error = QStringLiteral("[server] port= is no port number");
        return out;
    }
    const ServerSettings& s = read->settings;
    // The first empty key in this order is named: with both host and class empty, the error names
    // host.
    const char* missing = s.host.isEmpty()        ? "host"
                          : s.user.isEmpty()      ? "user"
                          : s.className.isEmpty() ? "class"
                          : s.dbname.isEmpty()    ? "dbname"
                                                  : nullptr;
    if (missing) {
        out.error = QStringLiteral("[server] %1= is missing").arg(QLatin1String(missing));
        return out;
    }
    // QPSQL turns every ";" of its connect options into a blank.
    for (const auto& [key, value] : {std::pair{"passfile", s.passfile},
                                     {"sslmode", s.sslmode},
                                     {"sslrootcert", s.sslrootcert}})
        if (value.contains(QLatin1Char(';'))) {
            out.error = QStringLiteral("[server] %1= must not hold \";\"").arg(QLatin1String(key));
            return out;
        }
    out.server = s;
    return out;
}

// Backslashes are doubled before quotes are escaped, so the new escapes are not doubled again:
// a\b'c becomes 'a\\b\'c'.
QString conninfoQuoted(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// With 10 s this gives connect_timeout=10 and tcp_user_timeout=10000 (milliseconds). Keep-alive
// probes start after 5 idle seconds, run every 2 s, and drop the connection after 3 go unanswered.
QString timeoutOptions() {
    return QStringLiteral(
               "connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
               "keepalives_count=3;tcp_user_timeout=%2;application_name=numora")
        .arg(kTimeoutSeconds)
        .arg(kTimeoutSeconds * 1000);
}

// The timeout options always come first. The other three are added only when set, so libpq's own
// defaults apply otherwise. They are joined with ";" as QPSQL expects, which is why
// loadServerSettings refuses ";" inside them.
void applySettings(const ServerSettings& settings, QSqlDatabase& db) {
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.dbname);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    QStringList options{timeoutOptions()};
    if (!settings.sslmode.isEmpty())
        options << QStringLiteral("sslmode=") + conninfoQuoted(settings.sslmode);
    if (!settings.passfile.isEmpty())
        options << QStringLiteral("passfile=") + conninfoQuoted(settings.passfile);
    if (!settings.sslrootcert.isEmpty())
        options << QStringLiteral("sslrootcert=") + conninfoQuoted(settings.sslrootcert);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

QString withoutPassword(QString message, const QString& password) {
    // With an empty password the message is returned unchanged.
    if (!password.isEmpty()) message.replace(password, QStringLiteral("******"));
    return message;
}

}  // namespace numora::net
