#include "platform/sound.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "platform/app_error.h"

namespace numora {

QString soundOpenError(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot play sound %1: %2").arg(path, reason);
}

void checkWaveFile(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw AppError(soundOpenError(path, QStringLiteral("the file does not exist")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(soundOpenError(path, QStringLiteral("the file cannot be read")));
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        throw AppError(soundOpenError(path, QStringLiteral("not a wave file")));
}

QtSound::QtSound() = default;

QtSound::~QtSound() {
    for (QSoundEffect* effect : std::as_const(m_effects)) delete effect;
}

void QtSound::open(const QString& path) {
    if (m_current) m_current->stop();
    m_current = nullptr;
    checkWaveFile(path);
    QSoundEffect*& effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
    }
    m_current = effect;
}

void QtSound::play() {
    // QSoundEffect loads in the background and starts once loaded; nothing here waits.
    if (m_current) m_current->play();
}

void QtSound::beep() {
    QApplication::beep();
}

bool QtSound::isLoading() const {
    for (const QSoundEffect* effect : m_effects)
        if (effect->status() == QSoundEffect::Loading) return true;
    return false;
}

bool QtSound::hasLoadError() const {
    for (const QSoundEffect* effect : m_effects)
        if (effect->status() == QSoundEffect::Error) return true;
    return false;
}

}  // namespace numora
