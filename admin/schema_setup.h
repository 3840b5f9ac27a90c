#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace numora::admin {

struct SqlFile {
    int version = 0;  // the file's number
    QString name;     // "001_tables.sql"
    QString path;
};

// The numbered SQL files of a folder ("NNN_name.sql"), by number; *error when the folder
// cannot be read, holds none, or two files share a number.
QList<SqlFile> sqlFiles(const QString& folder, QString* error);

// Where the SQL files are: the --sql-dir option, else NUMORA_SQL_DIR, else the installed
// share/numora-server/sql beside the program's prefix, else /usr/share/numora-server/sql.
QString findSqlFolder(const QString& option);

// Makes the schema numora and numora.schema_version when missing, then applies each file not
// yet recorded there, in order, each with its record in one transaction. Returns the names
// applied; *error (with the file's name) when one failed, which is rolled back.
QStringList applySqlFiles(QSqlDatabase& db, const QList<SqlFile>& files, QString* error);

}  // namespace numora::admin
