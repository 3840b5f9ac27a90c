#include "net/outbox.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "base/app_error.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"

namespace numora::net {

namespace {

// A drill file is at most this big (100,000 answers of some 100 bytes each, with room).
constexpr qint64 kDrillFileLimit = 32 * 1024 * 1024;

const QLatin1String kSuffix(".json");

// The folder itself private to the account (typed answers are in it), its parents as usual.
bool makeFolder(const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) return QFileInfo(path).isDir();
    return false;
}

// The ids of the <uuid>.json files of a folder, oldest first; the writer's temporary files and
// anything else there are passed over.
QList<QUuid> drillFiles(const QString& folder) {
    QList<QUuid> ids;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : files) {
        const QString name = info.fileName();
        if (name.size() != 36 + kSuffix.size()) continue;
        const QUuid id = QUuid::fromString(QStringView(name).left(36));
        if (!id.isNull()) ids.append(id);
    }
    return ids;
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

}  // namespace

Outbox::Outbox(QString folder) : m_folder(std::move(folder)) {}

QString Outbox::rejectedFolder() const {
    return m_folder + QStringLiteral("/rejected");
}

QString Outbox::pathOf(const QUuid& id) const {
    return m_folder + QLatin1Char('/') + idText(id) + kSuffix;
}

void Outbox::put(const DrillSubmission& drill) const {
    const QString path = pathOf(drill.id);
    if (!makeFolder(m_folder)) throw AppError::cannotCreateFile(path);
    writeFileAtomically(path, drillToJson(drill));
}

QList<QUuid> Outbox::pending() const {
    return drillFiles(m_folder);
}

int Outbox::pendingCount() const {
    return static_cast<int>(drillFiles(m_folder).size());
}

int Outbox::rejectedCount() const {
    return static_cast<int>(drillFiles(rejectedFolder()).size());
}

QByteArray Outbox::read(const QUuid& id) const {
    try {
        return readFileBytes(pathOf(id), kDrillFileLimit);
    } catch (const AppError&) {
        return QByteArray();
    }
}

void Outbox::remove(const QUuid& id) const {
    QFile::remove(pathOf(id));
}

bool Outbox::reject(const QUuid& id, const QString& reason) const {
    if (!makeFolder(rejectedFolder())) return false;
    const QString base = rejectedFolder() + QLatin1Char('/') + idText(id);
    try {
        writeFileAtomically(base + QStringLiteral(".txt"), reason.toUtf8() + '\n');
    } catch (const AppError&) {
        // The reason is a help for the technician; the drill moves all the same.
    }
    const QByteArray from = QFile::encodeName(pathOf(id));
    const QByteArray to = QFile::encodeName(base + kSuffix);
    return ::rename(from.constData(), to.constData()) == 0;
}

}  // namespace numora::net
