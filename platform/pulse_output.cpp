#include "platform/pulse_output.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace numora {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReconnectEvery = std::chrono::seconds(1);

// Below the server's default maxlength of 4 MiB.
constexpr size_t kWriteAhead = 2 * 1024 * 1024;

pa_sample_format_t sampleFormat(WaveEncoding encoding) {
    switch (encoding) {
        case WaveEncoding::UInt8:
            return PA_SAMPLE_U8;
        case WaveEncoding::Int16:
            return PA_SAMPLE_S16LE;
        case WaveEncoding::Int24:
            return PA_SAMPLE_S24LE;
        case WaveEncoding::Int32:
            return PA_SAMPLE_S32LE;
        case WaveEncoding::Float32:
            return PA_SAMPLE_FLOAT32LE;
        case WaveEncoding::ALaw:
            return PA_SAMPLE_ALAW;
        case WaveEncoding::MuLaw:
            return PA_SAMPLE_ULAW;
    }
    return PA_SAMPLE_INVALID;
}

struct Request {
    quint64 serial = 0;
    std::shared_ptr<const WaveData> wave;  // null: stop
    Clock::time_point at;
};

}  // namespace

// Owns the client main loop, the server connection and the one playing stream; only its
// thread touches them. The user-interface thread only leaves a request under the mutex and
// wakes the loop, so a sound asked for while an older one still waits for the server
// replaces it instead of queueing behind it.
class PulseOutput::Worker {
  public:
    Worker() : m_loop(pa_mainloop_new()) {
        if (m_loop) m_thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        if (!m_loop) return;
        pa_mainloop_wakeup(m_loop);
        m_thread.join();
        pa_mainloop_free(m_loop);
    }

    void post(std::shared_ptr<const WaveData> wave) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.serial = ++m_serial;
            m_pending.wave = std::move(wave);
            m_pending.at = Clock::now();
            if (m_pending.wave) ++m_stats.requested;
        }
        if (m_loop) pa_mainloop_wakeup(m_loop);
    }

    Stats stats() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stats;
    }

  private:
    void run() {
        pthread_setname_np(pthread_self(), "numora-sound");
        // Connected ahead, so that the first answer's sound does not wait for it.
        connect();
        quint64 served = 0;
        for (;;) {
            Request request;
            bool quit;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                quit = m_quit;
                if (m_pending.serial != served) {
                    request = m_pending;
                    served = request.serial;
                    m_pending.wave.reset();
                }
            }
            if (quit) break;
            if (request.serial) {
                releaseStream();
                m_wanted = request;
            }
            service();
            // Sleeps in poll() until the server or post() has something, or until the next
            // look for a server is due; never on a reply.
            int timeoutUs = -1;
            if (m_wanted.wave && !m_context) {
                const auto due = m_lastConnect + kReconnectEvery - Clock::now();
                timeoutUs = int(std::max<qint64>(
                    0, std::chrono::duration_cast<std::chrono::microseconds>(due).count()));
            }
            if (pa_mainloop_prepare(m_loop, timeoutUs) < 0 || pa_mainloop_poll(m_loop) < 0 ||
                pa_mainloop_dispatch(m_loop) < 0)
                break;
        }
        m_wanted = Request();
        releaseStream();
        releaseContext();
    }

    // Brings the connection and the stream to what the latest request wants. Runs after
    // every turn of the loop rather than inside libpulse's callbacks, so that nothing is
    // freed while libpulse still uses it.
    void service() {
        if (m_context) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                releaseStream();
                releaseContext();
            } else if (state == PA_CONTEXT_READY && !m_contextCounted) {
                m_contextCounted = true;
                count(&Stats::connects);
            }
        }
        if (m_stream) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (!PA_STREAM_IS_GOOD(state) || m_streamEnded) releaseStream();
        }
        if (!m_wanted.wave) return;
        if (Clock::now() - m_wanted.at > std::chrono::milliseconds(kStaleMs)) {
            m_wanted = Request();
            count(&Stats::stale);
            return;
        }
        // A server that went away is looked for again only when a sound is wanted, and at
        // most once a second, so a program without a server spends next to nothing on it.
        if (!m_context && Clock::now() - m_lastConnect >= kReconnectEvery) connect();
        if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) startStream();
    }

    void connect() {
        m_lastConnect = Clock::now();
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Numora");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "numora");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "numora");
        m_context = pa_context_new_with_proplist(pa_mainloop_get_api(m_loop), "Numora", props);
        pa_proplist_free(props);
        m_contextCounted = false;
        if (!m_context) return;
        // No autospawn: a desktop without a sound server stays silent rather than gaining
        // a daemon started by a drill program.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            releaseContext();
    }

    void startStream() {
        const WaveData& wave = *m_wanted.wave;
        pa_sample_spec sample;
        sample.format = sampleFormat(wave.encoding);
        sample.rate = quint32(wave.sampleRate);
        sample.channels = quint8(wave.channels);
        pa_channel_map map;
        if (!pa_sample_spec_valid(&sample) ||
            !pa_channel_map_init_extend(&map, sample.channels, PA_CHANNEL_MAP_WAVEEX)) {
            m_wanted = Request();
            return;
        }
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "answer sound");
        m_stream = pa_stream_new_with_proplist(m_context, "answer sound", &sample, &map, props);
        pa_proplist_free(props);
        if (!m_stream) {
            m_wanted = Request();
            return;
        }
        m_playing = std::move(m_wanted);
        m_wanted = Request();
        m_written = 0;
        m_streamEnded = false;
        pa_stream_set_write_callback(m_stream, &Worker::onWritable, this);
        // A short target latency: the sound starts as soon as its first 40 ms are there.
        pa_buffer_attr attr;
        attr.maxlength = quint32(-1);
        attr.tlength = quint32(pa_usec_to_bytes(40 * 1000, &sample));
        attr.prebuf = quint32(-1);
        attr.minreq = quint32(-1);
        attr.fragsize = quint32(-1);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0)
            releaseStream();
    }

    static void onWritable(pa_stream* stream, size_t writable, void* self) {
        static_cast<Worker*>(self)->write(stream, writable);
    }

    void write(pa_stream* stream, size_t writable) {
        const WaveData& wave = *m_playing.wave;
        if (m_written == 0) {
            if (Clock::now() - m_playing.at > std::chrono::milliseconds(kStaleMs)) {
                m_streamEnded = true;
                count(&Stats::stale);
                return;
            }
            count(&Stats::started);
        }
        // More than the server asks for: the whole sound, up to a bound, goes to the
        // server at once, so a client thread that is slow to be scheduled (a busy machine)
        // cannot starve the stream into a gap; the server holds up to maxlength.
        const size_t left = size_t(wave.dataBytes - m_written);
        size_t n = std::min(std::max(writable, kWriteAhead), left);
        n -= n % size_t(wave.frameBytes());
        if (n > 0) {
            pa_stream_write(stream, wave.samples() + m_written, n, nullptr, 0, PA_SEEK_RELATIVE);
            m_written += qsizetype(n);
        }
        if (m_written < wave.dataBytes) return;
        // All written: a sound shorter than the prebuffer must still start, and the stream
        // is closed once the server has played it out.
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_operation* op = pa_stream_trigger(stream, nullptr, nullptr)) pa_operation_unref(op);
        m_drain = pa_stream_drain(stream, &Worker::onDrained, this);
    }

    static void onDrained(pa_stream*, int success, void* self) {
        auto* worker = static_cast<Worker*>(self);
        worker->m_streamEnded = true;
        if (success) worker->count(&Stats::completed);
    }

    void releaseStream() {
        if (m_drain) {
            pa_operation_cancel(m_drain);
            pa_operation_unref(m_drain);
            m_drain = nullptr;
        }
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            // Disconnecting removes the stream from the server at once: the cut is
            // immediate, with nothing of the old sound played out.
            if (pa_stream_get_state(m_stream) != PA_STREAM_UNCONNECTED)
                pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        m_playing = Request();
        m_streamEnded = false;
    }

    void releaseContext() {
        if (!m_context) return;
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    void count(int Stats::*field) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++(m_stats.*field);
    }

    pa_mainloop* m_loop;
    std::thread m_thread;

    mutable std::mutex m_mutex;  // guards the four below
    bool m_quit = false;
    quint64 m_serial = 0;
    Request m_pending;
    Stats m_stats;

    // The loop thread's own.
    pa_context* m_context = nullptr;
    Clock::time_point m_lastConnect;
    bool m_contextCounted = false;
    Request m_wanted;   // waits for the connection
    Request m_playing;  // the sound on m_stream
    pa_stream* m_stream = nullptr;
    pa_operation* m_drain = nullptr;
    qsizetype m_written = 0;
    bool m_streamEnded = false;
};

PulseOutput::PulseOutput() : d(std::make_unique<Worker>()) {}

PulseOutput::~PulseOutput() = default;

void PulseOutput::play(std::shared_ptr<const WaveData> wave) {
    if (wave) d->post(std::move(wave));
}

void PulseOutput::stop() {
    d->post(nullptr);
}

PulseOutput::Stats PulseOutput::stats() const {
    return d->stats();
}

}  // namespace numora
