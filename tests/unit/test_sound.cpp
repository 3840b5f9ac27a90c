// The sound seam: which files can be opened, and the program's own sound files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include "platform/app_error.h"
#include "platform/sound.h"
#include "test_support.h"

namespace numora::test {
namespace {

// A RIFF/WAVE file of silence: 16-bit mono PCM at 8000 Hz.
QByteArray waveFile(quint32 samples = 80) {
    // RIFF stores every number little-endian; these helpers write 4-byte and 2-byte fields.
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
    // The RIFF size 36 + data bytes counts everything after the first 8 bytes: 4 for "WAVE", 24
    // for the fmt chunk and 8 for the data header. Byte rate 16000 is 8000 Hz times 2 bytes per
    // sample. The default 80 samples gives 160 data bytes, 10 ms.
    return "RIFF" + le32(36 + samples * 2) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) +
           le32(8000) + le32(16000) + le16(2) + le16(16) + "data" + le32(samples * 2) +
           QByteArray(samples * 2, '\0');
}

// A missing path and a folder both count as not existing. The other files carry wrong header
// bytes: AVI as the form type at offset 8, RIFX instead of RIFF, too short, or plain text.
// checkWaveFile and open must give the same message for each.
TEST(SoundFile, FilesThatAreNoWaveFileAreRefusedByTheCheckAndByOpen) {
    TempBase base;
    base.mkdir(QStringLiteral("folder.wav"));
    QByteArray riffOfOtherKind = waveFile();
    riffOfOtherKind.replace(8, 4, "AVI ");
    QByteArray notRiff = waveFile();
    notRiff.replace(0, 4, "RIFX");
    struct Case {
        const char* name;
        std::optional<QByteArray> content;  // nullopt: nothing is written
        const char* reason;
    };
    const Case cases[] = {
        {"missing.wav", std::nullopt, "the file does not exist"},
        {"folder.wav", std::nullopt, "the file does not exist"},
        {"empty.wav", QByteArray(), "not a wave file"},
        {"short.wav", QByteArray("RIFF\x10\0\0\0WAV", 11), "not a wave file"},
        {"text.wav", QByteArray("1+1=\r\n2+2=\r\n"), "not a wave file"},
        {"avi.wav", riffOfOtherKind, "not a wave file"},
        {"rifx.wav", notRiff, "not a wave file"},
    };
    QtSound sound;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = base.file(QString::fromLatin1(c.name));
        if (c.content) base.write(QString::fromLatin1(c.name), *c.content);
        const QString expected =
            QStringLiteral("Cannot play sound %1: %2").arg(path, QString::fromLatin1(c.reason));
        EXPECT_EQ(errorOf([&] { checkWaveFile(path); }), expected);
        EXPECT_EQ(errorOf([&] { sound.open(path); }), expected);
        sound.play();  // nothing is open: no effect, no error
    }
}

TEST(SoundFile, UnreadableFileIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser can read any file";
    TempBase base;
    base.write(QStringLiteral("locked.wav"), waveFile());
    const QString path = base.file(QStringLiteral("locked.wav"));
    // An empty permission set takes away read access, which the superuser would ignore, hence the
    // skip above.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    QtSound sound;
    const QString expected =
        QStringLiteral("Cannot play sound %1: the file cannot be read").arg(path);
    EXPECT_EQ(errorOf([&] { checkWaveFile(path); }), expected);
    EXPECT_EQ(errorOf([&] { sound.open(path); }), expected);
}

// Opening the same file three times must work each time, and play must not wait for the sound to
// end.
TEST(SoundFile, ValidFileOpensAndPlaysWithoutAnAudioDevice) {
    TempBase base;
    base.write(QStringLiteral("ok.wav"), waveFile());
    base.write(QStringLiteral("bad.wav"), "no sound");
    const QString ok = base.file(QStringLiteral("ok.wav"));
    QtSound sound;
    // Opening and playing only start the sound; each returns with no event loop running.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(errorOf([&] {
                      sound.open(ok);
                      sound.play();
                  }),
                  QStringLiteral("<no error>"));
    }
    // A failed open leaves nothing to play.
    EXPECT_NE(errorOf([&] { sound.open(base.file(QStringLiteral("bad.wav"))); }),
              QStringLiteral("<no error>"));
    sound.play();
    // The file loads in the background once events run, and loads without error.
    QTRY_VERIFY_WITH_TIMEOUT(!sound.isLoading(), 10000);
    EXPECT_FALSE(sound.hasLoadError());
}

// Duration in seconds of a PCM wave file, from its "fmt " and "data" chunks; -1 if either is
// missing.
double waveSeconds(const QByteArray& file) {
    // Walks the chunks after the 12-byte RIFF header. Each chunk is a 4-byte id and a 4-byte size,
    // then a body padded to even length. The byte rate sits 8 bytes into the fmt body. For
    // example, waveFile(8000) gives 16000 data bytes / 16000 bytes per second = 1.0.
    quint32 byteRate = 0;
    qint64 dataSize = -1;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (id == "fmt " && size >= 16)
            byteRate = qFromLittleEndian<quint32>(file.constData() + at + 16);
        if (id == "data") dataSize = size;
        // The pad byte (size & 1) skips the extra byte after an odd-sized body.
        at += 8 + size + (size & 1);
    }
    if (byteRate == 0 || dataSize < 0) return -1;
    return double(dataSize) / byteRate;
}

TEST(SoundFile, ShippedSoundsAreShortWaveFiles) {
    // Each shipped sound must pass checkWaveFile and last more than 0 but less than 1 second.
    for (const char* name : {"z0", "z1", "c0", "c1"}) {
        SCOPED_TRACE(name);
        const QString path = sourceDir() + QStringLiteral("/sound/%1.wav").arg(QLatin1String(name));
        EXPECT_EQ(errorOf([&] { checkWaveFile(path); }), QStringLiteral("<no error>"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const double seconds = waveSeconds(file.readAll());
        EXPECT_GT(seconds, 0.0);
        EXPECT_LT(seconds, 1.0);
    }
    EXPECT_NEAR(waveSeconds(waveFile(8000)), 1.0, 1e-9);  // the reader itself
}

}  // namespace
}  // namespace numora::test
