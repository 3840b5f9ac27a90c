/*
 * Shared helpers for the PostgreSQL benchmarks: fail() prints the name given to setBenchName and
 * exits, makeProgramFolder writes a small addition bank, and superuser() keeps one connection per
 * database that scalar(), setting() and backendsMemoryMiB() reuse. runAdmin() runs numora-admin
 * against a named database, and percentile() and waitFor() serve the timing code.
 */
#include "bench/server_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace numora::serverbench {

namespace {
// The pointer is kept as given, so the name passed to setBenchName must outlive every later
// fail().
const char* benchName = "bench";
}  // namespace

void setBenchName(const char* name) {
    benchName = name;
}

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(text));
    std::exit(1);
}

void makeProgramFolder(const QString& base) {
    QDir().mkpath(base + QStringLiteral("/data"));
    QDir().mkpath(base + QStringLiteral("/job"));
    QByteArray questions, answers;
    // 11 by 11 gives 121 lines in each file, in step: a=3, b=4 writes "3+4=\r\n" and "7\r\n".
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b) {
            questions += QByteArray::number(a) + '+' + QByteArray::number(b) + "=\r\n";
            answers += QByteArray::number(a + b) + "\r\n";
        }
    QFile tm(base + QStringLiteral("/data/201.tm")), da(base + QStringLiteral("/data/201.da"));
    if (!tm.open(QIODevice::WriteOnly) || tm.write(questions) != questions.size() ||
        !da.open(QIODevice::WriteOnly) || da.write(answers) != answers.size())
        fail(QStringLiteral("cannot write the bank in ") + base);
}

QSqlDatabase superuser(const QString& dbname) {
    const QString name = QStringLiteral("super-") + dbname;
    // Connections are named "super-" plus the database, so each database is opened once and later
    // calls reuse it.
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariable("PGPORT").toInt());
    db.setUserName(qEnvironmentVariable("PGUSER"));
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    db.setDatabaseName(dbname);
    if (!db.open())
        fail(QStringLiteral("cannot connect as the superuser: ") + db.lastError().text());
    return db;
}

QVariant scalar(const QString& dbname, const QString& sql, const QVariantList& values) {
    QSqlDatabase db = superuser(dbname);
    QSqlQuery q(db);
    if (!q.prepare(sql)) fail(q.lastError().text());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) fail(q.lastError().text());
    // Only the first column of the first row is read; no row gives a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

void runAdmin(const QString& admin, const QString& dbname, const QStringList& args,
              const QByteArray& input) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGDATABASE"), dbname);
    p.setProcessEnvironment(env);
    p.start(admin, args);
    // Closing the write channel ends the input, so a command reading a password line does not
    // wait.
    p.write(input);
    p.closeWriteChannel();
    // The wait is 300000 ms, five minutes; the message names the command by the first argument.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("numora-admin %1: %2")
                 .arg(args.first(), QString::fromUtf8(p.readAllStandardError())));
}

QString className(int k) {
    // Ten classes per grade: k=0 gives 1年级1班, k=23 gives 3年级4班.
    return QStringLiteral("%1年级%2班").arg(k / 10 + 1).arg(k % 10 + 1);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 5 values and p=0.5, ceil(2.5)=3 gives index 2, the median; p=1.0 gives the
    // largest and p=0 the smallest.
    const auto rank = static_cast<size_t>(std::max(1.0, std::ceil(p * values.size()))) - 1;
    return values[std::min(rank, values.size() - 1)];
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        // Waits up to 20 ms for events, so the loop neither spins nor misses the deadline by much.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

double backendsMemoryMiB(const QString& dbname) {
    QSqlQuery q(superuser(dbname));
    if (!q.exec(
            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()")))
        fail(q.lastError().text());
    double kib = 0;
    while (q.next()) {
        // Pss shares each shared page among its processes, so the sum counts shared memory once;
        // unreadable files are skipped.
        QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(q.value(0).toLongLong()));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Pss:")) kib += line.mid(4).trimmed().split(' ').first().toDouble();
    }
    return kib / 1024;
}

QString setting(const char* name) {
    return scalar(QStringLiteral("postgres"), QStringLiteral("SELECT current_setting(?)"),
                  {QString::fromLatin1(name)})
        .toString();
}

QString randomPassword() {
    QString s;
    for (int i = 0; i < 24; ++i)
        s += QLatin1Char(
            "abcdefghijkmnpqrstuvwxyz23456789"[QRandomGenerator::global()->bounded(32)]);
    return s;
}

}  // namespace numora::serverbench
