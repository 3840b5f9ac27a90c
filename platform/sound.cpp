#include "platform/sound.h"

#include <QApplication>

namespace numora {

void checkWaveFile(const QString& path) {
    readWaveFile(path);
}

void PulseSound::open(const QString& path) {
    // Opening cuts the sound opened before, even when the new file turns out unplayable.
    m_current.reset();
    m_output.stop();
    m_current = m_files.load(path);
}

void PulseSound::play() {
    if (m_current) m_output.play(m_current);
}

void PulseSound::beep() {
    QApplication::beep();
}

}  // namespace numora
