// The answer step's sounds through a real PulseAudio server with a null sink, as recorded
// from the sink's monitor: every sound arrives, a new one cuts the old, and a stalled or
// vanished server holds up neither the drill nor, once back, the sound.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/tform1.h"
#include "drill/drill_state.h"
#include "files/rows.h"
#include "pulse_harness.h"
#include "test_support.h"
#include "ui/ui_support.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

using namespace std::chrono_literals;

// The real sound, noting which file each answer opened.
class LoggingSound : public Sound {
  public:
    PulseSound real;
    std::vector<int> tones;  // index into kTones for each file opened

    void open(const QString& path) override {
        static const QStringList names = {QStringLiteral("z0.wav"), QStringLiteral("z1.wav"),
                                          QStringLiteral("c0.wav"), QStringLiteral("c1.wav")};
        tones.push_back(int(names.indexOf(path.section(QLatin1Char('/'), -1))));
        real.open(path);
    }
    void play() override { real.play(); }
    void beep() override {}
};

class SoundServer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pulseToolsInstalled()) GTEST_SKIP() << "pulseaudio-utils and pulseaudio needed";
        ASSERT_TRUE(server.start());
        base.mkdir(QStringLiteral("job"));
        base.write(QStringLiteral("data/201.tm"), joinRows({"1+1="}));
        base.write(QStringLiteral("data/201.da"), joinRows({"2"}));
    }
    void TearDown() override {
        form.reset();
        sound.reset();
    }

    // z0, z1, c0 and c1, each its own tone.
    void writeSounds(double seconds) {
        const char* names[] = {"z0", "z1", "c0", "c1"};
        for (int i = 0; i < 4; ++i)
            base.write(QStringLiteral("sound/%1.wav").arg(QLatin1String(names[i])),
                       toneWave(kTones[size_t(i)], seconds));
    }

    // A fixed-count drill of the amount over a one-question bank, started: the start press
    // has played its sound.
    void startDrill(const QString& amount, bool clockTicks) {
        sound = std::make_unique<LoggingSound>();
        TForm1Services services;
        services.dialogs = &dialogs;
        services.sound = sound.get();
        services.urls = &urls;
        services.programFile = base.file(QStringLiteral("Train"));
        services.today = [] { return QDate(2003, 5, 12); };
        services.terminate = [] {};
        form = std::make_unique<TForm1>(services);
        if (!clockTicks) form->Timer1.setInterval(24 * 3600 * 1000);
        form->controls.FlatComboBox1->setCurrentIndex(1);
        emit form->controls.FlatComboBox1->activated(1);
        form->controls.FlatComboBox2->setCurrentIndex(1);
        emit form->controls.FlatComboBox2->activated(1);
        dialogs.inputAnswers.push_back(amount);
        form->controls.FlatButton6->click();
        form->controls.FlatButton1->click();
        form->training.FlatButton3->click();
        ASSERT_TRUE(form->Timer1.isActive());
    }

    // One Enter in the answer box; returns how long the handler took.
    std::chrono::milliseconds answer(bool right) {
        form->training.FlatEdit2->setText(right ? QStringLiteral("2") : QStringLiteral("3"));
        const auto t0 = SteadyClock::now();
        form->guarded([this] { form->FlatButton5Click(); });
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t0);
    }

    static std::vector<int> tonesOf(const std::vector<Segment>& segments) {
        std::vector<int> tones;
        for (const Segment& s : segments) tones.push_back(s.tone);
        return tones;
    }

    PulseServer server;
    TempBase base;
    FakeDialogs dialogs;
    FakeUrlOpener urls;
    std::unique_ptr<LoggingSound> sound;
    std::unique_ptr<TForm1> form;
};

TEST_F(SoundServer, EveryAnswersSoundArrivesWholeAndInTurn) {
    writeSounds(0.15);
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.waitForData());
    startDrill(QStringLiteral("40"), false);
    for (int i = 0; i < 29; ++i) {
        QTest::qWait(300);
        answer(i % 3 != 0);
    }
    QTest::qWait(500);
    recorder.stop();

    int mixed = 0;
    const std::vector<Segment> heard = recorder.segments(&mixed);
    ASSERT_EQ(sound->tones.size(), 30u);
    EXPECT_EQ(tonesOf(heard), sound->tones);
    for (const Segment& s : heard) {
        EXPECT_GT(s.ms(), 135) << "cut short at sample " << s.first;
        EXPECT_LT(s.ms(), 165) << "longer than the file at sample " << s.first;
    }
    EXPECT_EQ(mixed, 0);
    const PulseOutput::Stats stats = sound->real.output().stats();
    EXPECT_EQ(stats.completed, 30) << stats.requested << " asked, " << stats.started << " started, "
                                   << stats.stale << " stale";
    EXPECT_EQ(dialogs.errors, QStringList());
}

TEST_F(SoundServer, ANewSoundCutsTheOneStillPlayingTheSameFileIncluded) {
    writeSounds(1.0);
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.waitForData());
    startDrill(QStringLiteral("40"), false);
    for (int i = 0; i < 11; ++i) {
        QTest::qWait(250);
        answer(true);
    }
    QTest::qWait(1400);
    recorder.stop();

    // Right answers only: z0 and z1, drawn at random, so a file follows itself now and then.
    const std::vector<int>& played = sound->tones;
    ASSERT_EQ(played.size(), 12u);
    int repeats = 0;
    for (size_t i = 1; i < played.size(); ++i) repeats += played[i] == played[i - 1];
    ASSERT_GT(repeats, 0) << "the drill's fixed draws no longer repeat a file";

    int mixed = 0;
    const std::vector<Segment> heard = recorder.segments(&mixed);
    EXPECT_EQ(tonesOf(heard), played);
    EXPECT_EQ(mixed, 0) << "an old sound ran on under a new one";
    ASSERT_EQ(heard.size(), played.size());
    for (size_t i = 0; i + 1 < heard.size(); ++i) EXPECT_LT(heard[i].ms(), 300) << i;
    EXPECT_GT(heard.back().ms(), 970);
}

TEST_F(SoundServer, AStalledServerHoldsUpNeitherTheAnswerStepNorTheClockNorTheEnding) {
    writeSounds(0.15);
    startDrill(QStringLiteral("5"), true);
    QTest::qWait(300);
    server.pause();
    // Should the step wait for the server after all, it waits until this wakes it.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(100ms);
        server.resume();
    });
    std::vector<std::chrono::milliseconds> steps;
    for (int i = 0; i < 5; ++i) {
        steps.push_back(answer(i % 2 == 0));
        QTest::qWait(200);
    }
    // The clock's next tick ends the fixed-count drill: record saved, ending box shown.
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.systemBoxes.isEmpty(), 5000);
    QTest::qWait(PulseOutput::kStaleMs + 200);  // the last answer's sound is out of date
    const bool stalledThroughout = !done;
    done = true;
    watchdog.join();
    ASSERT_TRUE(stalledThroughout) << "the drill was held up until the server woke";
    for (const auto& step : steps) EXPECT_LT(step.count(), 1000);
    EXPECT_TRUE(QFile::exists(base.file(QString::fromUtf8("job/2003-5-12-第1次.xl"))));
    EXPECT_EQ(dialogs.errors, QStringList());

    // Awake again: the sounds asked for long ago do not come out late, a new one plays.
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.waitForData());
    QTest::qWait(500);
    sound->real.open(base.file(QStringLiteral("sound/z1.wav")));
    sound->real.play();
    QTest::qWait(700);
    recorder.stop();
    EXPECT_EQ(tonesOf(recorder.segments()), std::vector<int>{1});
}

TEST_F(SoundServer, SoundComesBackWhenTheServerIsGoneAndBack) {
    writeSounds(0.15);
    PulseSound output;
    const auto playOnce = [&](const char* name) {
        output.open(base.file(QStringLiteral("sound/%1.wav").arg(QLatin1String(name))));
        output.play();
    };
    {
        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.waitForData());
        ASSERT_TRUE(recorder.waitForData());
        playOnce("z0");
        QTest::qWait(600);
        recorder.stop();
        ASSERT_EQ(tonesOf(recorder.segments()), std::vector<int>{0});
    }
    server.kill();
    for (const char* name : {"z1", "c0", "c1"}) {
        playOnce(name);  // nothing to play on, nothing fails
        QTest::qWait(100);
    }
    QTest::qWait(PulseOutput::kStaleMs + 200);  // those are out of date by now
    ASSERT_TRUE(server.start());
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.waitForData());
    playOnce("c1");  // at once: the output may be between its looks for a server
    QTest::qWait(1500);
    recorder.stop();
    EXPECT_EQ(tonesOf(recorder.segments()), std::vector<int>{3});
    EXPECT_EQ(output.output().stats().connects, 2);
}

}  // namespace
}  // namespace numora::test
