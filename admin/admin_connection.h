#pragma once

#include <QSqlDatabase>
#include <QString>

namespace numora::admin {

// A QPSQL connection (not yet open) set up as libpq would connect: from PGHOST, PGPORT,
// PGUSER, PGPASSWORD, PGDATABASE and the rest of libpq's environment, overridden by the
// pieces of a libpq connection string (keyword=value pairs or a postgresql:// URI) when one is
// given. Without a database named anywhere, the database is numora. *error is set and the
// connection invalid when the string cannot be read.
QSqlDatabase adminDatabase(const QString& conninfo, QString* error);

}  // namespace numora::admin
