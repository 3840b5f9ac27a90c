#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "platform/pulse_output.h"
#include "platform/wave_file.h"

namespace numora {

// The sound seam. open() decides at once whether the file can be played and throws
// AppError when it cannot (missing, unreadable, not a wave file, too large); it stops the
// sound that was opened before. play() starts and returns at once; a failure to play (no
// sound server) is ignored. beep() is the short system beep for a refused key.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void open(const QString& path) = 0;
    virtual void play() = 0;
    virtual void beep() = 0;
};

// Checks the file as open() does; throws AppError when it cannot be played.
void checkWaveFile(const QString& path);

// The program's sound: files are checked and read on the calling thread (small, and kept
// while unchanged), and played through PulseOutput, which never waits for the server.
class PulseSound : public Sound {
  public:
    void open(const QString& path) override;
    void play() override;
    void beep() override;

    const PulseOutput& output() const { return m_output; }

  private:
    using SoundClock = std::chrono::steady_clock;
    WaveFileCache m_files;
    std::shared_ptr<const WaveData> m_current;
    SoundClock::time_point m_mayPlayUntil;
    PulseOutput m_output;
};

}  // namespace numora
