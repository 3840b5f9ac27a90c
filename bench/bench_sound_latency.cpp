// Latency from the answer step to its sound's first sample at the sink: a private
// PulseAudio server with a null sink, its monitor recorded, the main window offscreen over
// a one-question bank and four tone files. Fifty answers 400 ms apart; for each, the time
// from the handler's start to the moment the monitor delivered the window in which that
// answer's tone begins (the monitor's own 5 ms of latency included). Prints the median and
// the worst, and the handler's own time with the real sound.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/tform1.h"
#include "bench/bench_dialogs.h"
#include "files/rows.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "pulse_harness.h"
#include "widgets/flat_style.h"

namespace {

using namespace numora;
using numora::test::SteadyClock;

constexpr int kAnswers = 50;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double pick(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!test::pulseToolsInstalled()) {
        std::fprintf(stderr, "pulseaudio and pulseaudio-utils are needed\n");
        return 1;
    }
    test::PulseServer server;
    if (!server.start()) qFatal("the sound server did not start");

    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/numora-bench-XXXXXX"));
    QDir dir(tmp.path());
    dir.mkpath(QStringLiteral("job"));
    dir.mkpath(QStringLiteral("sound"));
    dir.mkpath(QStringLiteral("data"));
    bool written = writeFile(dir.filePath(QStringLiteral("data/201.tm")), joinRows({"1+1="})) &&
                   writeFile(dir.filePath(QStringLiteral("data/201.da")), joinRows({"2"}));
    const char* names[] = {"z0", "z1", "c0", "c1"};
    for (int i = 0; i < 4; ++i)
        written =
            written &&
            writeFile(dir.filePath(QStringLiteral("sound/%1.wav").arg(QLatin1String(names[i]))),
                      test::toneWave(test::kTones[size_t(i)], 0.1));
    if (!written) qFatal("cannot write the program folder");

    BenchDialogs dialogs;
    PulseSound sound;
    TForm1Services services;
    services.dialogs = &dialogs;
    services.sound = &sound;
    services.programFile = dir.filePath(QStringLiteral("Train"));
    services.today = [] { return QDate(2003, 5, 12); };
    services.terminate = [] {};
    TForm1 form(services);
    form.Timer1.setInterval(24 * 3600 * 1000);
    form.show();
    form.controls.FlatComboBox1->setCurrentIndex(1);
    form.FlatComboBox1Change();
    form.controls.FlatComboBox2->setCurrentIndex(1);
    form.FlatComboBox2Change();
    form.FlatButton6Click();
    form.FlatButton1Click();
    form.training.FlatButton3->click();
    QTest::qWait(500);

    test::MonitorRecorder recorder;
    if (!recorder.waitForData()) qFatal("the monitor records nothing");
    std::vector<SteadyClock::time_point> asked;
    std::vector<double> handler;
    for (int i = 0; i < kAnswers; ++i) {
        form.training.FlatEdit2->setText(i % 2 ? QStringLiteral("2") : QStringLiteral("3"));
        const auto t0 = SteadyClock::now();
        form.guarded([&form] { form.FlatButton5Click(); });
        const auto t1 = SteadyClock::now();
        asked.push_back(t0);
        handler.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        QTest::qWait(400);
    }
    recorder.stop();

    // The start press's sound may still be ending as the recording begins.
    std::vector<test::Segment> heard = recorder.segments();
    while (!heard.empty() && recorder.arrival(heard.front().first) < asked.front())
        heard.erase(heard.begin());
    if (int(heard.size()) != kAnswers || !dialogs.errors.isEmpty()) {
        std::fprintf(stderr, "heard %d sounds for %d answers, %lld errors\n", int(heard.size()),
                     kAnswers, static_cast<long long>(dialogs.errors.size()));
        for (const test::Segment& s : heard)
            std::fprintf(stderr, "tone %d at %lld, %.0f ms\n", s.tone, s.first, s.ms());
        return 1;
    }
    std::vector<double> latency;
    for (int i = 0; i < kAnswers; ++i)
        latency.push_back(std::chrono::duration<double, std::milli>(
                              recorder.arrival(heard[size_t(i)].first) - asked[size_t(i)])
                              .count());
    std::printf("answers:                  %d\n", kAnswers);
    std::printf("step to first sample:     median %.1f ms, worst %.1f ms\n", pick(latency, 0.5),
                pick(latency, 1.0));
    std::printf("handler with the sound:   median %.0f us, worst %.2f ms\n", pick(handler, 0.5),
                pick(handler, 1.0) / 1000);
    return 0;
}
