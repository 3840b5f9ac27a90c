// Sound files that cannot be played, met by the answer step with the real sound: each one is
// reported once, whatever its fault, and the drill goes on.
#include <gtest/gtest.h>

#include <QFile>

#include "app/tform1.h"
#include "base/app_error.h"
#include "ui_support.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

class SoundFiles : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // Silent: no sound server to be found.
        savedServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") +
                                                  base.file(QStringLiteral("no-server"))));
        real = std::make_unique<PulseSound>();
    }
    void TearDown() override {
        FormTest::TearDown();
        real.reset();
        if (savedServer.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", savedServer);
    }

    QByteArray savedServer;
    std::unique_ptr<PulseSound> real;
};

TEST_F(SoundFiles, HeaderOnlyAndOversizedFilesAreEachReportedOnce) {
    writeBank(QStringLiteral("201"), {"1+1="}, {"2"});
    writeSounds();
    QByteArray headerOnly = tinyWave();
    headerOnly.truncate(36);  // "RIFF", "WAVE" and the format chunk, no sound data
    base.write(QStringLiteral("sound/c0.wav"), headerOnly);
    QFile oversized(base.file(QStringLiteral("sound/c1.wav")));
    ASSERT_TRUE(oversized.resize(17 * 1024 * 1024));  // sparse, past the 16 MiB limit

    TForm1Services services;
    services.dialogs = &dialogs;
    services.sound = real.get();
    services.urls = &urls;
    services.programFile = base.file(QStringLiteral("Train"));
    services.today = [] { return QDate(2003, 5, 12); };
    services.terminate = [] {};
    form = std::make_unique<TForm1>(services);
    logInWithCustomAmount(1, 1, QStringLiteral("30"));
    form->training.FlatButton3->click();  // the start press plays c0
    for (int i = 0; i < 12; ++i) {
        form->training.FlatEdit2->setText(QStringLiteral("3"));
        form->guarded([this] { form->FlatButton5Click(); });
        form->training.FlatEdit2->setText(QStringLiteral("2"));
        form->guarded([this] { form->FlatButton5Click(); });
    }
    const QString c0 = base.file(QStringLiteral("sound/c0.wav"));
    const QString c1 = base.file(QStringLiteral("sound/c1.wav"));
    QStringList expected = {
        errorBoxText(soundOpenError(c0, QStringLiteral("not a wave file"))),
        errorBoxText(soundOpenError(c1, QStringLiteral("too large"))),
    };
    QStringList shown = dialogs.errors;
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);
    // The drill went on through every fault: the start line and all 24 answers recorded.
    EXPECT_EQ(form->training.FlatMemo1->lines().size(), 25);
}

}  // namespace
}  // namespace numora::test
