// Time per answer step with a large bank: the main window offscreen, a 100,000-row bank in
// a temporary program folder, the real sound output on generated wave files. Logs in to a
// fixed-count drill, presses start, then times answer steps (half right, half wrong): the
// median and the worst step, 2,000 of them for the handler alone and 2,000 with the event
// processing (painting) that follows each step. With --silent a sound that does
// nothing replaces the real one, to show what the sound costs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <cstdio>

#include "app/tform1.h"
#include "base/convert.h"
#include "bench/bench_dialogs.h"
#include "bench/gbench.h"
#include "drill/drill_session.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/sound.h"

namespace {

using namespace numora;

// Each test question's row count must match what the session reports after the drill starts.
constexpr int kBankRows = 100000;
constexpr int kSteps = 2000;

// A Sound that ignores every call, used with --silent.
class SilentSound : public Sound {
  public:
    void open(const QString&) override {}
    void play() override {}
    void beep() override {}
};

// Writes a 44-byte RIFF header for 16-bit mono PCM at 8000 Hz, followed by samples × 2 zero bytes
// of silence. The 4000 samples used below last half a second.
QByteArray waveFile(quint32 samples) {
    QByteArray w(44, '\0');
    char* p = w.data();
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(36 + samples * 2, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);      // PCM
    qToLittleEndian<quint16>(1, p + 22);      // mono
    qToLittleEndian<quint32>(8000, p + 24);   // samples per second
    qToLittleEndian<quint32>(16000, p + 28);  // bytes per second
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(samples * 2, p + 40);
    return w + QByteArray(samples * 2, '\0');
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Makes the folder layout the form reads. Question k is "a+b=" with a = k % 1000 and b = 7k %
// 1000, and its answer is a + b; for k = 7 that is "7+49=" with answer 56. Rows end in CRLF.
void prepareProgramFolder(const QDir& dir) {
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("sound"));
    dir.mkpath(QStringLiteral("job"));
    QByteArray questions, answers;
    for (int k = 0; k < kBankRows; ++k) {
        const int a = k % 1000, b = (k * 7) % 1000;
        questions += QByteArray::number(a) + '+' + QByteArray::number(b) + "=\r\n";
        answers += QByteArray::number(a + b) + "\r\n";
    }
    if (!writeFile(dir.filePath(QStringLiteral("data/201.tm")), questions) ||
        !writeFile(dir.filePath(QStringLiteral("data/201.da")), answers))
        qFatal("cannot write the bank");
    for (const char* name : {"z0", "z1", "c0", "c1"})
        if (!writeFile(dir.filePath(QStringLiteral("sound/%1.wav").arg(QLatin1String(name))),
                       waveFile(4000)))
            qFatal("cannot write the sounds");
}

double microsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Offscreen is used unless the caller chose a platform, so the benchmark runs with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutions();

    // The folder and the bank inside it are removed when tmp goes out of scope at the end of main.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/numora-bench-XXXXXX"));
    if (!tmp.isValid()) qFatal("no temporary folder");
    prepareProgramFolder(QDir(tmp.path()));

    BenchDialogs dialogs;
    // The drill's count is set ten above the 2 × kSteps steps the two benchmarks are registered
    // with.
    dialogs.amount = QString::number(2 * kSteps + 10);
    const bool silent = QCoreApplication::arguments().contains(QStringLiteral("--silent"));
    PulseSound pulseSound;
    SilentSound silentSound;
    TForm1Services services;
    services.dialogs = &dialogs;
    services.sound = silent ? static_cast<Sound*>(&silentSound) : &pulseSound;
    // The program file's folder is the temporary one, so the form finds the data, sound and job
    // folders made above.
    services.programFile = tmp.filePath(QStringLiteral("Train"));
    services.today = [] { return QDate(2003, 5, 12); };
    services.terminate = [] {};

    TForm1 form(services);
    form.Timer1.setInterval(24 * 3600 * 1000);  // no clock tick during the run
    form.show();
    QCoreApplication::processEvents();

    // Both combo boxes are set to index 1 and their change handlers called directly, as a user's
    // choice would. Only the log-in press is timed, including its bank load.
    form.controls.FlatComboBox1->setCurrentIndex(1);
    form.FlatComboBox1Change();
    form.controls.FlatComboBox2->setCurrentIndex(1);
    form.FlatComboBox2Change();
    form.FlatButton6Click();
    const auto loginStart = std::chrono::steady_clock::now();
    form.FlatButton1Click();
    const double loginMicros = microsSince(loginStart);
    form.FlatButton5Click();  // the start press
    QCoreApplication::processEvents();
    // A whole bank and a running timer show that the start press took effect. Otherwise timing the
    // answer steps would measure nothing.
    if (form.session().questions().count() != kBankRows || !form.Timer1.isActive())
        qFatal("the drill did not start");

    int step = 0;
    // Even steps type the expected answer and odd ones the expected answer plus one, so exactly
    // (step + 1) / 2 of them are right.
    const auto answer = [&form, &step] {
        const long double expected = form.session().state().ExpectedAnswer;
        form.training.FlatEdit2->setText(formatNumber(step++ % 2 == 0 ? expected : expected + 1));
    };
    // Only the step is timed, not the typing before it nor (in the first) the events after.
    const auto handlerOnly = [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            answer();
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            form.guarded([&form] { form.FlatButton5Click(); });
            // Manual time is given in seconds and covers only the handler call; the steady_clock
            // reading excludes the paused typing and event processing.
            state.SetIterationTime(microsSince(t0) / 1e6);
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    };
    const auto withEvents = [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            answer();
            state.ResumeTiming();
            form.guarded([&form] { form.FlatButton5Click(); });
            // Here the benchmark's own clock also covers the event processing after each step,
            // including the repaint.
            QCoreApplication::processEvents();
        }
    };
    bench::passes(benchmark::RegisterBenchmark("step handler", handlerOnly)->UseManualTime(),
                  kSteps, benchmark::kMicrosecond);
    bench::passes(benchmark::RegisterBenchmark("step with event handling", withEvents), kSteps,
                  benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const DrillState& s = form.session().state();
    // The session must have counted every typed step, right in the expected proportion, with no
    // error captured by the test dialogs. Otherwise it exits with 1 and prints the first error.
    if (s.CountDone != step || s.CountCorrect != (step + 1) / 2 || !dialogs.errors.isEmpty()) {
        std::fprintf(stderr, "unexpected drill state: %d answered, %d right, %lld errors%s%s\n",
                     s.CountDone, s.CountCorrect, static_cast<long long>(dialogs.errors.size()),
                     dialogs.errors.isEmpty() ? "" : ", first: ",
                     dialogs.errors.isEmpty() ? "" : dialogs.errors.first().toUtf8().constData());
        return 1;
    }
    std::printf("sound:                    %s\n", silent ? "silent" : "PulseAudio output");
    std::printf("bank rows:                %d\n", kBankRows);
    std::printf("log-in with bank load:    %.0f us\n", loginMicros);
    std::printf("answer steps:             %d (%d right)\n", step, s.CountCorrect);
    return 0;
}
