/*
 * Runs a PulseAudio server of its own with a null sink for sound tests, records that sink's
 * monitor, and reads the recording back as tone segments. PulseServer::start sets PULSE_SERVER to
 * the server's socket, spawns the daemon inside the temporary folder, waits until pactl can reach
 * it, then starts a pacat stream of silence. MonitorRecorder spawns parec on the monitor; a reader
 * thread appends its bytes, each chunk stamped with its arrival time, under a mutex that samples,
 * arrival, segments and waitForData also take. toneWave builds WAV tones at the same sink rate.
 */
#include "pulse_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>

// Declared here so spawn can hand the child this process's environment.
extern char** environ;

namespace numora::test {

namespace {

// The same name loads the null sink and, with ".monitor" added, names parec's device, so both must
// stay in step.
const char* const kSink = "numora_test_sink";

// Starts a program with stdin and stdout on the given descriptors (-1: /dev/null) and
// stderr on /dev/null; extraEnv entries come before this process's environment.
pid_t spawn(const std::vector<std::string>& argv, int in = -1, int out = -1,
            const std::vector<std::string>& extraEnv = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    // The pointers refer to the strings in argv and extraEnv, which outlive the posix_spawnp call.
    for (const std::string& e : extraEnv) env.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks the program up on PATH; any failure gives -1, which is why callers test
    // pid > 0.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// SIGCONT first, so a server stopped by pause() can act on SIGTERM; waitpid reaps the child, and
// the -1 makes later calls do nothing.
void end(pid_t& pid, int signal) {
    if (pid <= 0) return;
    ::kill(pid, SIGCONT);
    ::kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// True only when `pactl info` exits with 0, which is how start tells that the server takes
// connections.
bool answers() {
    const pid_t pid = spawn({"pactl", "info"});
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string sinkRate() {
    return std::to_string(kSinkRate);
}

}  // namespace

// Each frame is one 16-bit mono sample, so 0.5 seconds gives 0.5 × kSinkRate frames and twice that
// in bytes. The level rises from 0.1 to just under 0.5 of full scale, so loudness only grows
// within one tone, as segments expects.
QByteArray toneWave(double hz, double seconds) {
    const int frames = int(seconds * kSinkRate);
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const double level = 0.1 + 0.4 * i / frames;
        const double v = level * 32767 * std::sin(2 * M_PI * hz * i / kSinkRate);
        qToLittleEndian(qint16(std::lround(v)), pcm.data() + 2 * i);
    }
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // This is a 44-byte header: the RIFF size is 36 plus the data, and the fmt chunk holds 16
    // bytes for PCM format 1, one channel, the rate, the byte rate (rate × 2), a block of 2 and 16
    // bits.
    return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(kSinkRate) + le32(kSinkRate * 2) + le16(2) + le16(16) + "data" +
           le32(quint32(pcm.size())) + pcm;
}

// Returns false if any one of the four programs is missing from PATH.
bool pulseToolsInstalled() {
    for (const char* tool : {"pulseaudio", "pacat", "parec", "pactl"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) return false;
    return true;
}

PulseServer::PulseServer() = default;

PulseServer::~PulseServer() {
    kill();
}

bool PulseServer::start() {
    // Ends any earlier feeder and server first, and unlinks a socket left behind, so start can be
    // called again.
    kill();
    const std::string dir = m_dir.path().toStdString();
    const std::string socket = dir + "/native";
    ::unlink(socket.c_str());
    // Set once: the sound output's thread may read the environment while it connects.
    const std::string server = "unix:" + socket;
    if (qgetenv("PULSE_SERVER") != QByteArray::fromStdString(server))
        setenv("PULSE_SERVER", server.c_str(), 1);
    // A server of its own, as any user (root included), with no session bus and no
    // display: its runtime folder, home and socket lie in the temporary folder.
    m_pid = spawn({"pulseaudio", "--daemonize=no", "--system=false", "-n", "--exit-idle-time=-1",
                   "--disallow-exit", "--disable-shm=yes", "--use-pid-file=no", "-L",
                   std::string("module-null-sink sink_name=") + kSink + " rate=" + sinkRate() +
                       " channels=1 format=s16le",
                   "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                  -1, -1,
                  {"HOME=" + dir, "XDG_RUNTIME_DIR=" + dir, "PULSE_RUNTIME_PATH=" + dir,
                   "XDG_CONFIG_HOME=" + dir});
    if (m_pid <= 0) return false;
    // Polls for up to 200 × 50 ms, about 10 seconds.
    for (int i = 0; i < 200 && !answers(); ++i) usleep(50 * 1000);
    if (!answers()) return false;
    // A silent stream with a short buffer keeps the null sink rendering in real time and in
    // small blocks, so the monitor's timeline runs on between sounds.
    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    m_feeder = spawn({"pacat", "--latency-msec=10", "--raw", "--format=s16le",
                      "--rate=" + sinkRate(), "--channels=1", "--stream-name=keep-running"},
                     zero);
    ::close(zero);
    return m_feeder > 0;
}

void PulseServer::kill() {
    // The feeder gets SIGTERM before the server gets SIGKILL.
    end(m_feeder, SIGTERM);
    end(m_pid, SIGKILL);
}

// SIGSTOP freezes the server until resume or kill sends SIGCONT.
void PulseServer::pause() {
    if (m_pid > 0) ::kill(m_pid, SIGSTOP);
}

void PulseServer::resume() {
    if (m_pid > 0) ::kill(m_pid, SIGCONT);
}

MonitorRecorder::MonitorRecorder() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    m_pid = spawn({"parec", "--latency-msec=5", "--raw", "--format=s16le", "--rate=" + sinkRate(),
                   "--channels=1", std::string("--device=") + kSink + ".monitor"},
                  -1, fds[1]);
    ::close(fds[1]);
    m_reader = std::thread([this, fd = fds[0]] { read(fd); });
}

MonitorRecorder::~MonitorRecorder() {
    stop();
}

// Ending parec closes the pipe, so the reader's read returns 0 and join returns. Because the
// destructor calls stop as well, the dump may be written twice.
void MonitorRecorder::stop() {
    end(m_pid, SIGTERM);
    if (m_reader.joinable()) m_reader.join();
    // For a look at a failing recording: raw 16-bit mono samples at kSinkRate.
    const QString dump = qEnvironmentVariable("NUMORA_MONITOR_DUMP");
    if (!dump.isEmpty()) {
        QFile file(dump);
        if (file.open(QIODevice::WriteOnly)) file.write(m_bytes);
    }
}

// Retries on EINTR and stops on end of file or an error. Each chunk records the sample count after
// it, with its time.
void MonitorRecorder::read(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const auto now = SteadyClock::now();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes.append(buffer, n);
        m_chunks.emplace_back(m_bytes.size() / 2, now);
    }
    ::close(fd);
}

std::vector<qint16> MonitorRecorder::samples() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<qint16> s(size_t(m_bytes.size() / 2));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qFromLittleEndian<qint16>(m_bytes.constData() + 2 * i);
    return s;
}

// Gives the time of the first chunk ending past the sample. For chunks ending at 2048 and 4096,
// sample 3000 gives the second chunk's time. A sample not yet received gives time_point::max().
SteadyClock::time_point MonitorRecorder::arrival(qint64 sample) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [end, at] : m_chunks)
        if (sample < end) return at;
    return SteadyClock::time_point::max();
}

std::vector<Segment> MonitorRecorder::segments(int* mixed) const {
    const std::vector<qint16> s = samples();
    struct Window {
        double rms;
        int tone;
        bool clean;  // one tone alone
        bool twoTones;
    };
    std::vector<Window> windows;
    // Cuts the samples into whole windows of kWindow and drops a shorter tail. Each window gets
    // its RMS and a Goertzel magnitude for each of kTones.
    for (size_t w = 0; w + kWindow <= s.size(); w += kWindow) {
        double energy = 0;
        for (int i = 0; i < kWindow; ++i) energy += double(s[w + i]) * s[w + i];
        std::vector<double> power;
        for (double hz : kTones) {
            // Goertzel: the window's amplitude at one frequency.
            const double k = 2 * std::cos(2 * M_PI * hz / kSinkRate);
            double s1 = 0, s2 = 0;
            for (int i = 0; i < kWindow; ++i) {
                const double s0 = s[w + i] + k * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            power.push_back(std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)));
        }
        int best = 0;
        for (int t = 1; t < int(power.size()); ++t)
            if (power[t] > power[best]) best = t;
        double second = 0;
        for (int t = 0; t < int(power.size()); ++t)
            if (t != best) second = std::max(second, power[t]);
        // A window is clean when the runner-up tone is below 0.1 of the strongest, and two-toned
        // when it is above 0.25.
        windows.push_back({std::sqrt(energy / kWindow), best,
                           second<0.1 * power[best], second> 0.25 * power[best]});
    }

    // A window where a sound starts, stops or gives way to another holds a jump and smears
    // over every tone; it belongs to the sound before it. Two tones in several windows
    // running are two sounds at once. Within one sound the loudness only rises, so a drop
    // with sound after it is a new start.
    std::vector<Segment> out;
    if (mixed) *mixed = 0;
    double lastRms = 0;
    int twoToneRun = 0;
    // A window counts as loud at an RMS of 300 or more. An index past the end counts as quiet, so
    // the last window ends its segment.
    const auto loud = [&](size_t i) { return i < windows.size() && windows[i].rms >= 300; };
    for (size_t i = 0; i < windows.size(); ++i) {
        const Window& w = windows[i];
        const qint64 first = qint64(i) * kWindow, end = first + kWindow;
        if (!loud(i)) {
            lastRms = 0;
            twoToneRun = 0;
            continue;
        }
        twoToneRun = w.twoTones ? twoToneRun + 1 : 0;
        // Counted once per run, when three two-tone windows follow one another.
        if (twoToneRun == 3 && mixed) ++*mixed;
        const bool adjoins = !out.empty() && out.back().end == first;
        // An unclear window, or the last loud window before quiet, joins the segment it touches.
        // With no segment to join, it starts one with its strongest tone.
        if (!w.clean || (adjoins && !loud(i + 1))) {
            if (adjoins)
                out.back().end = end;
            else
                out.push_back({w.tone, first, end});
            continue;
        }
        // A drop below 0.8 of the last RMS starts a new segment: after 1000, 790 starts one and
        // 850 continues.
        if (adjoins && out.back().tone == w.tone && w.rms > 0.8 * lastRms)
            out.back().end = end;
        else if (adjoins && out.back().end - out.back().first == kWindow)
            out.back() = {w.tone, out.back().first, end};  // its onset window read as another
        else
            out.push_back({w.tone, first, end});
        lastRms = w.rms;
    }
    return out;
}

// Waits up to 200 × 10 ms for kSinkRate / 10 bytes, which is kSinkRate / 20 samples, or 50 ms of
// sound.
bool MonitorRecorder::waitForData() const {
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bytes.size() >= kSinkRate / 10) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace numora::test
