// The program's sound: the sound module beside the program file, loaded at the first sound.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "app/sound_module.h"
#include "base/text.h"
#include "test_support.h"
#include "ui_support.h"

namespace numora::test {
namespace {

// No sound server to be found: nothing is heard and nothing fails.
class ModuleSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER",
                QFile::encodeName(QStringLiteral("unix:") + base.file(u("no-server"))));
    }
    void TearDown() override {
        if (savedServer.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", savedServer);
    }

    TempBase base;
    QByteArray savedServer;
};

TEST_F(ModuleSoundTest, PlaysThroughTheModuleAsTheSoundItHolds) {
    ModuleSound sound(QFileInfo(QStringLiteral(NUMORA_SOUND_MODULE)).absolutePath());
    const QString wave = base.file(u("sound/z0.wav"));
    // A missing file is the same error as from the sound linked into the program.
    PulseSound linked;
    const QString missing = errorOf([&] { linked.open(wave); });
    ASSERT_NE(missing, u("<no error>"));
    EXPECT_EQ(errorOf([&] { sound.open(wave); }), missing);

    base.write(u("sound/z0.wav"), tinyWave());
    EXPECT_EQ(errorOf([&] {
                  sound.open(wave);
                  sound.play();
                  sound.beep();
              }),
              u("<no error>"));
}

TEST_F(ModuleSoundTest, AMissingModuleIsAnErrorAtEachSound) {
    ModuleSound sound(base.path());
    const QString expected =
        u("程序模块缺失，请重新安装本程序：%1").arg(base.file(u("libnumora_sound.so")));
    EXPECT_EQ(errorOf([&] { sound.open(base.file(u("sound/z0.wav"))); }), expected);
    EXPECT_EQ(errorOf([&] { sound.play(); }), expected);
    EXPECT_EQ(errorOf([&] { sound.beep(); }), expected);
}

}  // namespace
}  // namespace numora::test
