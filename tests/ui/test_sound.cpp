// The sound files: which ones can be played, what is read from them, and the program's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <optional>

#include "base/app_error.h"
#include "platform/sound.h"
#include "test_support.h"

namespace numora::test {
namespace {

// RIFF stores every size and field in little-endian order, whatever the host's byte order.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// The size field counts the body only. A pad byte follows an odd-sized body, so "abc" gives 4 + 4
// + 3 + 1 = 12 bytes.
QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray c = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    if (body.size() % 2) c += '\0';
    return c;
}
// The block align defaults to channels × bits / 8, and the byte rate is rate × align. For 2
// channels at 16 bits and 22050 Hz that is 4 and 88200. Passing blockAlign builds headers whose
// align does not match the format.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits, int blockAlign = -1) {
    const quint16 align = blockAlign >= 0 ? quint16(blockAlign) : quint16(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}
QByteArray riff(const QByteArray& chunks) {
    // The RIFF size counts the "WAVE" tag plus all chunks, hence the extra 4.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}
// A RIFF/WAVE file of silence: 16-bit mono PCM at 8000 Hz.
QByteArray waveFile(quint32 samples = 80) {
    return riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) +
                chunk("data", QByteArray(int(samples) * 2, '\0')));
}

// Checks that expect success compare errorOf's result against this text.
const QString kOk = QStringLiteral("<no error>");

TEST(SoundFile, ChunkLayoutsDecideWhatPlays) {
    const QByteArray pcm16 = fmtBody(1, 2, 22050, 16);
    const QByteArray frames = QByteArray(400, '\x11');
    // An extensible format with a 22-byte extension, 24 valid bits, channel mask 3 and a subformat
    // starting with 1. With 2 channels of 24 bits the frame is 6 bytes, so 396 bytes hold 66 whole
    // frames.
    QByteArray extensible = fmtBody(0xFFFE, 2, 48000, 24) + le16(22) + le16(24) + le32(3) +
                            le16(1) + QByteArray(14, '\x42');
    QByteArray truncated = riff(chunk("fmt ", pcm16) + chunk("data", frames));
    truncated.chop(100);  // the data chunk says 400 bytes, 300 remain
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;  // empty: plays
        qsizetype dataBytes;
        WaveEncoding encoding;
    };
    // A few worked cases: "partial frame" keeps 4 of 6 bytes because frames are 4 bytes; "less
    // than a frame" has 3 bytes and is refused; the short format chunk has 14 of the 16 bytes
    // needed; the "frame size" case declares 3 where 2 × 16 / 8 = 4.
    const Case cases[] = {
        {"plain", riff(chunk("fmt ", pcm16) + chunk("data", frames)), "", 400, WaveEncoding::Int16},
        {"odd-sized chunk before data is padded",
         riff(chunk("fmt ", pcm16) + chunk("LIST", "abc") + chunk("data", frames)), "", 400,
         WaveEncoding::Int16},
        {"format after data", riff(chunk("data", frames) + chunk("fmt ", pcm16)), "", 400,
         WaveEncoding::Int16},
        {"data cut short by the end of the file", truncated, "", 300, WaveEncoding::Int16},
        {"partial frame dropped", riff(chunk("fmt ", pcm16) + chunk("data", frames.left(6))), "", 4,
         WaveEncoding::Int16},
        {"extensible 24-bit", riff(chunk("fmt ", extensible) + chunk("data", frames.left(396))), "",
         396, WaveEncoding::Int24},
        {"float", riff(chunk("fmt ", fmtBody(3, 1, 44100, 32)) + chunk("data", frames)), "", 400,
         WaveEncoding::Float32},
        {"mu-law", riff(chunk("fmt ", fmtBody(7, 1, 8000, 8)) + chunk("data", frames)), "", 400,
         WaveEncoding::MuLaw},
        {"header only", riff(chunk("fmt ", pcm16)), "not a wave file", 0, {}},
        {"empty data", riff(chunk("fmt ", pcm16) + chunk("data", "")), "not a wave file", 0, {}},
        {"less than a frame",
         riff(chunk("fmt ", pcm16) + chunk("data", "abc")),
         "not a wave file",
         0,
         {}},
        {"no format chunk", riff(chunk("data", frames)), "not a wave file", 0, {}},
        {"short format chunk",
         riff(chunk("fmt ", pcm16.left(14)) + chunk("data", frames)),
         "not a wave file",
         0,
         {}},
        {"chunk size past the end",
         riff(chunk("fmt ", pcm16)) + "data" + le32(0xFFFFFFF0u),
         "not a wave file",
         0,
         {}},
        {"ADPCM",
         riff(chunk("fmt ", fmtBody(2, 1, 8000, 4, 256)) + chunk("data", frames)),
         "unsupported wave format",
         0,
         {}},
        {"frame size that does not match",
         riff(chunk("fmt ", fmtBody(1, 2, 8000, 16, 3)) + chunk("data", frames)),
         "unsupported wave format",
         0,
         {}},
        {"no channels",
         riff(chunk("fmt ", fmtBody(1, 0, 8000, 16, 0)) + chunk("data", frames)),
         "unsupported wave format",
         0,
         {}},
        {"rate 0",
         riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", frames)),
         "unsupported wave format",
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveData wave;
        EXPECT_EQ(parseWave(c.bytes, &wave), QString::fromLatin1(c.reason));
        // A refused file has no fields to compare, so the remaining checks only run for files that
        // play.
        if (*c.reason) continue;
        EXPECT_EQ(wave.dataBytes, c.dataBytes);
        EXPECT_EQ(wave.encoding, c.encoding);
        // The samples must be the data bytes exactly as stored, compared against the same leading
        // bytes of frames.
        EXPECT_EQ(QByteArray(wave.samples(), wave.dataBytes), frames.left(c.dataBytes));
    }
}

TEST(SoundFile, FilesThatCannotBePlayedAreRefusedByTheCheckAndByOpen) {
    TempBase base;
    base.mkdir(QStringLiteral("folder.wav"));
    QByteArray riffOfOtherKind = waveFile();
    riffOfOtherKind.replace(8, 4, "AVI ");
    QByteArray notRiff = waveFile();
    notRiff.replace(0, 4, "RIFX");
    QByteArray headerOnly = waveFile(0);
    // waveFile(0) ends with an empty data chunk of 8 header bytes, so removing 8 bytes leaves no
    // data chunk.
    headerOnly.chop(8);  // no data chunk at all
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
        {"header.wav", headerOnly, "not a wave file"},
        {"silent.wav", waveFile(0), "not a wave file"},
    };
    PulseSound sound;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = base.file(QString::fromLatin1(c.name));
        if (c.content) base.write(QString::fromLatin1(c.name), *c.content);
        const QString expected =
            QStringLiteral("Cannot play sound %1: %2").arg(path, QString::fromLatin1(c.reason));
        EXPECT_EQ(errorOf([&] { checkWaveFile(path); }), expected);
        EXPECT_EQ(errorOf([&] { sound.open(path); }), expected);
        // play after a failed open must do nothing, which is why the requested count stays 0
        // below.
        sound.play();  // nothing is open: no effect, no error
    }
    EXPECT_EQ(sound.output().stats().requested, 0);
}

TEST(SoundFile, SizeLimitHoldsWhateverTheFileIs) {
    TempBase base;
    // Sparse files: a valid header followed by zeros up to the size wanted.
    const auto sized = [&](const char* name, qint64 size) {
        base.write(QString::fromLatin1(name), waveFile());
        QFile file(base.file(QString::fromLatin1(name)));
        EXPECT_TRUE(file.resize(size));
        // The data chunk claims everything after the header.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(40);
        file.write(le32(quint32(size - 44)));
        return base.file(QString::fromLatin1(name));
    };
    const QString atLimit = sized("limit.wav", kMaxWaveFileBytes);
    const QString over = sized("over.wav", kMaxWaveFileBytes + 1);
    const QString huge = sized("huge.wav", qint64(300) * 1024 * 1024);
    EXPECT_EQ(errorOf([&] { checkWaveFile(atLimit); }), kOk);
    // A file exactly at the limit loads, and its data chunk holds everything but the 44-byte
    // header.
    EXPECT_EQ(readWaveFile(atLimit)->dataBytes, kMaxWaveFileBytes - 44);
    for (const QString& path : {over, huge})
        EXPECT_EQ(errorOf([&] { checkWaveFile(path); }),
                  QStringLiteral("Cannot play sound %1: too large").arg(path));

    // Neither a pipe with no writer nor an endless device holds the check up.
    const QString fifo = base.file(QStringLiteral("pipe.wav"));
    // A pipe with no writer and an endless device must both be refused as not a wave file, without
    // waiting on them.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")})
        EXPECT_EQ(errorOf([&] { checkWaveFile(path); }),
                  QStringLiteral("Cannot play sound %1: not a wave file").arg(path));
}

TEST(SoundFile, UnreadableFileIsRefused) {
    // The check would pass for the superuser regardless of permissions, so the test is skipped.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser can read any file";
    TempBase base;
    base.write(QStringLiteral("locked.wav"), waveFile());
    const QString path = base.file(QStringLiteral("locked.wav"));
    PulseSound sound;
    // The file is opened once before it is locked, so the second open has a kept copy and must
    // still look at the file again.
    sound.open(path);  // read once and kept: the next open must still find it locked
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    const QString expected =
        QStringLiteral("Cannot play sound %1: the file cannot be read").arg(path);
    EXPECT_EQ(errorOf([&] { checkWaveFile(path); }), expected);
    EXPECT_EQ(errorOf([&] { sound.open(path); }), expected);
}

TEST(SoundFile, AFileChangedOrRemovedAfterItPlayedIsCheckedAgain) {
    TempBase base;
    const QString path = base.file(QStringLiteral("z0.wav"));
    base.write(QStringLiteral("z0.wav"), waveFile());
    WaveFileCache cache;
    const auto first = cache.load(path);
    // An unchanged file gives back the same loaded result as the first load.
    EXPECT_EQ(cache.load(path), first);  // unchanged: kept, not read again

    QByteArray longer = waveFile(200);
    base.write(QStringLiteral("z0.wav"), longer);
    // 200 samples of 2 bytes give 400 data bytes, so the change was noticed and the file read
    // again.
    EXPECT_EQ(cache.load(path)->dataBytes, 400);

    QByteArray headerOnly = waveFile(0);
    headerOnly.chop(8);
    base.write(QStringLiteral("z0.wav"), headerOnly);
    EXPECT_EQ(errorOf([&] { cache.load(path); }),
              QStringLiteral("Cannot play sound %1: not a wave file").arg(path));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(errorOf([&] { cache.load(path); }),
              QStringLiteral("Cannot play sound %1: the file does not exist").arg(path));
}

TEST(SoundFile, PlayingWithoutASoundServerReturnsAtOnceAndIsIgnored) {
    TempBase base;
    base.write(QStringLiteral("ok.wav"), waveFile());
    const QString ok = base.file(QStringLiteral("ok.wav"));
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // The server address points at a socket path that does not exist inside the temporary folder,
    // so no connection can be made.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + base.file("no-server")));
    {
        PulseSound sound;
        for (int i = 0; i < 50; ++i) {
            sound.open(ok);
            sound.play();
        }
        // All 50 plays are counted as requested, none start, and the loop must not stall waiting
        // for a server.
        EXPECT_EQ(sound.output().stats().requested, 50);
        EXPECT_EQ(sound.output().stats().started, 0);
    }  // and the output shuts down without a server to say goodbye to
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

TEST(SoundFile, ShippedSoundsAreShortWaveFiles) {
    for (const char* name : {"z0", "z1", "c0", "c1"}) {
        SCOPED_TRACE(name);
        const QString path = sourceDir() + QStringLiteral("/sound/%1.wav").arg(QLatin1String(name));
        const auto wave = readWaveFile(path);
        // The duration is dataBytes / frameBytes / sampleRate. For example, 8000 bytes of 2-byte
        // frames at 8000 Hz is 0.5 s, inside the accepted range.
        const double seconds =
            double(wave->dataBytes) / wave->frameBytes() / double(wave->sampleRate);
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);
    }
}

}  // namespace
}  // namespace numora::test
