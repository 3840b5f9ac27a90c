// numora.conf's [server] section, without a server.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "net/server_settings.h"

using namespace numora::net;

// A case expects a usable [server] section or not and, when errorKey is not empty, an error text
// that names that key as "key=". "no file" and "no section" both expect no server and an empty
// error.
TEST(ServerSettings, SectionGivesTheNetworkEditionOrANamedError) {
    struct Case {
        const char* what;
        QByteArray ini;  // nullptr-like empty with writeFile false: no file at all
        bool writeFile;
        bool network;          // a [server] section that can be used
        const char* errorKey;  // the key the error names, or ""
    };
    // 70000 lies above the 16-bit port range, and "54x" is not a number, so both cases expect an
    // error naming "port=".
    const QList<Case> cases{
        {"no file", "", false, false, ""},
        {"no section", "[pupils]\ndefault=account\n", true, false, ""},
        {"full section",
         "[server]\nhost=db.school.lan\nport=5433\nuser=numora_pupil\npassword=\" pw;x,\\\"y \"\n"
         "sslmode=verify-full\nclass=三年级二班\n",
         true, true, ""},
        {"defaults", "[server]\nhost=h\nuser=u\nclass=c\n", true, true, ""},
        {"no class", "[server]\nhost=h\nuser=u\n", true, false, "class"},
        {"no host", "[server]\nuser=u\nclass=c\n", true, false, "host"},
        {"port no number", "[server]\nhost=h\nport=54x\nuser=u\nclass=c\n", true, false, "port"},
        {"port out of range", "[server]\nhost=h\nport=70000\nuser=u\nclass=c\n", true, false,
         "port"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("numora.conf"));
        // Without writeFile the path lies in an empty temporary folder, so loadServerSettings
        // finds no file.
        if (c.writeFile) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        const LoadedSettings loaded = loadServerSettings(path);
        EXPECT_EQ(loaded.server.has_value(), c.network) << c.what;
        // Tests the first character, so "" means the case expects an empty error text.
        if (*c.errorKey) {
            EXPECT_TRUE(loaded.error.contains(QStringLiteral("%1=").arg(QLatin1String(c.errorKey))))
                << c.what << ": " << loaded.error.toStdString();
        } else {
            EXPECT_TRUE(loaded.error.isEmpty()) << c.what;
        }
    }
}

// Keys left out take their defaults: port 5432, dbname "numora" and sslmode "prefer". passfile is
// read as given, and with no password key the password stays empty.
TEST(ServerSettings, ValuesAndDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numora.conf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[server]\nhost=db.school.lan\nuser=numora_pupil\npassfile=/etc/numora/pgpass\n"
        "class=三年级二班\n");
    // Closing flushes the bytes, so loadServerSettings reads the whole section.
    f.close();
    const LoadedSettings loaded = loadServerSettings(path);
    ASSERT_TRUE(loaded.server);
    EXPECT_EQ(loaded.server->host, QStringLiteral("db.school.lan"));
    EXPECT_EQ(loaded.server->port, 5432);
    EXPECT_EQ(loaded.server->dbname, QStringLiteral("numora"));
    EXPECT_EQ(loaded.server->sslmode, QStringLiteral("prefer"));
    EXPECT_EQ(loaded.server->passfile, QStringLiteral("/etc/numora/pgpass"));
    EXPECT_EQ(loaded.server->className, QString::fromUtf8("三年级二班"));
    EXPECT_TRUE(loaded.server->password.isEmpty());
}

// Each occurrence of the password becomes "******", and an empty password leaves the text as it
// was.
TEST(ServerSettings, ErrorTextsLoseThePassword) {
    EXPECT_EQ(
        withoutPassword(QStringLiteral("failed for 's3cret' at s3cret"), QStringLiteral("s3cret")),
        QStringLiteral("failed for '******' at ******"));
    EXPECT_EQ(withoutPassword(QStringLiteral("no password here"), QString()),
              QStringLiteral("no password here"));
}
