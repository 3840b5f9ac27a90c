#pragma once

#include <memory>

#include "platform/wave_file.h"

namespace numora {

// Plays decoded wave data on the PulseAudio server (or PipeWire's PulseAudio service), one
// sound at a time. Everything that talks to the server runs on a thread of its own with the
// asynchronous client API, so no call here waits for the server: a stalled server delays
// only the sound, and a server that goes away and comes back is connected to again at the
// next sound. With no server at all, nothing is heard and nothing fails.
class PulseOutput {
  public:
    // How the sounds asked for have fared so far, for tests and benchmarks.
    struct Stats {
        int requested = 0;  // play() calls
        int started = 0;    // streams that reached the server and got their first data
        int completed = 0;  // streams played to their end
        int stale = 0;      // sounds dropped because the server answered too late
        int connects = 0;   // connections to the server that became ready
    };

    PulseOutput();
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Both return at once. play() cuts the sound that is playing, the same sound included;
    // stop() only cuts it.
    void play(std::shared_ptr<const WaveData> wave);
    void stop();

    Stats stats() const;

    // A sound that cannot start within this time after play() is dropped: heard later, it
    // would belong to an answer given long before.
    static constexpr int kStaleMs = 1500;

  private:
    class Worker;
    std::unique_ptr<Worker> d;
};

}  // namespace numora
