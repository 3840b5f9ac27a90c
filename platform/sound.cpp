#include "platform/sound.h"

#include <QApplication>

namespace numora {

void checkWaveFile(const QString& path) {
    readWaveFile(path);
}

void PulseSound::open(const QString& path) {
    // Opening cuts the sound opened before, even when the new file turns out unplayable.
    // play() cuts it as well, so the output is only told here while the last sound may
    // still be running: one wake-up of the sound thread per answer, not two.
    m_current.reset();
    if (SoundClock::now() < m_mayPlayUntil) {
        m_output.stop();
        m_mayPlayUntil = {};
    }
    m_current = m_files.load(path);
}

void PulseSound::play() {
    if (!m_current) return;
    m_output.play(m_current);
    const qint64 frames = m_current->dataBytes / m_current->frameBytes();
    // With room for a server slow to start it.
    m_mayPlayUntil =
        SoundClock::now() +
        std::chrono::milliseconds(frames * 1000 / m_current->sampleRate + PulseOutput::kStaleMs);
}

void PulseSound::beep() {
    QApplication::beep();
}

}  // namespace numora
