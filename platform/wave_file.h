#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

namespace numora {

// A wave file is refused above this size, whatever it holds: the sounds are short cues, and
// a larger file would be read whole into memory on the user-interface thread.
constexpr qint64 kMaxWaveFileBytes = 16 * 1024 * 1024;

// Sample encodings the sound output can take as they are stored, without conversion.
enum class WaveEncoding { UInt8, Int16, Int24, Int32, Float32, ALaw, MuLaw };

// The playable content of a wave file: its format and the bytes of whole frames, which
// share the file's buffer.
struct WaveData {
    WaveEncoding encoding = WaveEncoding::Int16;
    int channels = 0;
    int sampleRate = 0;
    QByteArray file;           // the whole file
    qsizetype dataOffset = 0;  // where the frames start in file
    qsizetype dataBytes = 0;   // a whole number of frames, never 0

    const char* samples() const { return file.constData() + dataOffset; }
    int frameBytes() const;
};

// Walks the RIFF chunks of a file's bytes. Returns the reason it cannot be played ("not a
// wave file" when the header, the format chunk or the sound data is missing, "unsupported
// wave format" for an encoding, channel count or rate the output cannot take), or an empty
// string with *out filled.
QString parseWave(const QByteArray& bytes, WaveData* out);

// Reads and checks a sound file; throws AppError with soundOpenError's text when it is
// missing, not a regular file, unreadable, larger than kMaxWaveFileBytes or not playable.
// Never blocks on a pipe or a device, and never reads more than the limit plus one byte.
std::shared_ptr<const WaveData> readWaveFile(const QString& path);

// readWaveFile with memory: the file is still opened at every load, so a file removed or
// made unreadable is refused at once, but one whose size, time and inode are unchanged is
// not read and parsed again.
class WaveFileCache {
  public:
    std::shared_ptr<const WaveData> load(const QString& path);

    struct Entry {
        quint64 device = 0, inode = 0;
        qint64 size = -1, mtimeNs = 0;
        std::shared_ptr<const WaveData> wave;
    };

  private:
    QHash<QString, Entry> m_entries;
};

// The error text for a sound file that cannot be opened.
QString soundOpenError(const QString& path, const QString& reason);

}  // namespace numora
