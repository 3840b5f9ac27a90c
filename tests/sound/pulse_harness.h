#pragma once

// A private PulseAudio server with a null sink, and a recorder of that sink's monitor, for
// tests and benchmarks that play through a real sound server.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace numora::test {

using SteadyClock = std::chrono::steady_clock;

constexpr int kSinkRate = 48000;
// 5 ms windows; the tones below are whole multiples of the window's 200 Hz, so each one is
// measured without leakage.
constexpr int kWindow = 240;
const std::vector<double> kTones = {600, 1000, 1400, 2000};

// A mono 16-bit wave file at the sink's rate: one tone whose loudness rises from a tenth to
// half of full scale, so a restart shows as a drop in loudness even when the tone stays.
QByteArray toneWave(double hz, double seconds);

// Whether pulseaudio, pacat and parec are installed.
bool pulseToolsInstalled();

class PulseServer {
  public:
    PulseServer();
    ~PulseServer();
    // Starts the server (again) and waits until it answers; points this process's clients
    // at it through PULSE_SERVER.
    bool start();
    void kill();    // SIGKILL, as a crash would
    void pause();   // SIGSTOP: connected, but answers nothing
    void resume();  // SIGCONT
    bool running() const { return m_pid > 0; }

  private:
    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    pid_t m_feeder = -1;
};

// A run of windows with one tone in them.
struct Segment {
    int tone;           // index into kTones
    qint64 first, end;  // samples [first, end)
    double ms() const { return double(end - first) * 1000.0 / kSinkRate; }
};

class MonitorRecorder {
  public:
    MonitorRecorder();  // starts recording at once
    ~MonitorRecorder();
    void stop();
    // Waits until the monitor delivers (up to 2 s); sound before that is not recorded.
    bool waitForData() const;

    std::vector<qint16> samples() const;
    // When the sample with this index was read from the monitor.
    SteadyClock::time_point arrival(qint64 sample) const;
    // Sound split at silence, at a change of tone and at a drop in loudness. mixed counts
    // the windows in which two tones sounded at once.
    std::vector<Segment> segments(int* mixed = nullptr) const;

  private:
    void read(int fd);

    pid_t m_pid = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
    std::vector<std::pair<qint64, SteadyClock::time_point>> m_chunks;  // (end sample, time)
};

}  // namespace numora::test
