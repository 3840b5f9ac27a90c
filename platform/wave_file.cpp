/*
 * Turns sound files into WaveData. loadWave opens the path without blocking and enforces the size
 * limit. It then returns the cached wave when device, inode, size and modification time all match,
 * or else reads the bytes and hands them to parseWave. parseWave walks the RIFF chunks, maps the
 * format chunk to a WaveEncoding and keeps the data chunk as an offset into the file buffer.
 * WaveFileCache holds one entry per path and drops it on any failure.
 */
#include "platform/wave_file.h"

#include <sys/stat.h>

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "base/app_error.h"
#include "files/regular_file.h"

namespace numora {

namespace {

const QString kNotAWaveFile = QStringLiteral("not a wave file");
const QString kUnsupported = QStringLiteral("unsupported wave format");

constexpr quint16 kTagPcm = 1;
constexpr quint16 kTagFloat = 3;
constexpr quint16 kTagALaw = 6;
constexpr quint16 kTagMuLaw = 7;
constexpr quint16 kTagExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;

quint16 le16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// PCM takes 8, 16, 24 or 32 bits, float only 32, and A-law and mu-law only 8. When it returns
// false, *encoding is left untouched.
bool encodingOf(quint16 tag, int bits, WaveEncoding* encoding) {
    if (tag == kTagPcm) {
        switch (bits) {
            case 8:
                *encoding = WaveEncoding::UInt8;
                return true;
            case 16:
                *encoding = WaveEncoding::Int16;
                return true;
            case 24:
                *encoding = WaveEncoding::Int24;
                return true;
            case 32:
                *encoding = WaveEncoding::Int32;
                return true;
        }
        return false;
    }
    if (tag == kTagFloat && bits == 32) {
        *encoding = WaveEncoding::Float32;
        return true;
    }
    if (tag == kTagALaw && bits == 8) {
        *encoding = WaveEncoding::ALaw;
        return true;
    }
    if (tag == kTagMuLaw && bits == 8) {
        *encoding = WaveEncoding::MuLaw;
        return true;
    }
    return false;
}

}  // namespace

// One sample per channel, so 24-bit stereo gives 3 × 2 = 6 bytes.
int WaveData::frameBytes() const {
    switch (encoding) {
        case WaveEncoding::UInt8:
        case WaveEncoding::ALaw:
        case WaveEncoding::MuLaw:
            return channels;
        case WaveEncoding::Int16:
            return 2 * channels;
        case WaveEncoding::Int24:
            return 3 * channels;
        case WaveEncoding::Int32:
        case WaveEncoding::Float32:
            return 4 * channels;
    }
    return channels;
}

QString parseWave(const QByteArray& bytes, WaveData* out) {
    const qint64 size = bytes.size();
    const char* const p = bytes.constData();
    if (size < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return kNotAWaveFile;

    // The RIFF size in the header is often wrong (streamed recordings leave it 0 or
    // 0xFFFFFFFF), so the chunks are walked up to the end of the bytes instead.
    qint64 fmtAt = -1, fmtSize = 0, dataAt = -1, dataSize = 0;
    // Each chunk is an 8-byte header (id, then a 32-bit little-endian size) followed by a body
    // padded to an even length. For example, a chunk of size 5 at 12 puts the next one at 12 + 8 +
    // 5 + 1 = 26. Only the first fmt and the first data chunk are kept.
    for (qint64 at = 12; at + 8 <= size;) {
        const qint64 chunkSize = le32(p + at + 4);
        const qint64 body = at + 8;
        // Clips the declared size to the bytes actually present, so no field is read past the end
        // of the buffer.
        const qint64 available = qMin(chunkSize, size - body);
        if (fmtAt < 0 && std::memcmp(p + at, "fmt ", 4) == 0) {
            fmtAt = body;
            fmtSize = available;
        } else if (dataAt < 0 && std::memcmp(p + at, "data", 4) == 0) {
            dataAt = body;
            dataSize = available;  // a data chunk cut short by the end of the file plays
        }
        at = body + chunkSize + (chunkSize & 1);
    }
    // 16 bytes covers the basic format fields up to bits-per-sample at offset 14.
    if (fmtAt < 0 || fmtSize < 16 || dataAt < 0) return kNotAWaveFile;

    quint16 tag = le16(p + fmtAt);
    const int channels = le16(p + fmtAt + 2);
    const quint32 rate = le32(p + fmtAt + 4);
    const int blockAlign = le16(p + fmtAt + 12);
    const int bits = le16(p + fmtAt + 14);
    // Channels, rate and bits still come from the basic fields; only the tag is taken from the
    // extension.
    if (tag == kTagExtensible) {
        // The sub-format GUID's first two bytes carry the plain format tag.
        if (fmtSize < 40) return kUnsupported;
        tag = le16(p + fmtAt + 24);
    }
    WaveData wave;
    if (!encodingOf(tag, bits, &wave.encoding) || channels < 1 || channels > kMaxChannels ||
        rate < 1 || rate > quint32(kMaxSampleRate))
        return kUnsupported;
    wave.channels = channels;
    wave.sampleRate = int(rate);
    // A block alignment that differs from the encoding's frame size is refused, since the trimming
    // below and PulseOutput's writes both step by it.
    if (blockAlign != wave.frameBytes()) return kUnsupported;

    // Drops a trailing partial frame: 1001 bytes of 16-bit stereo, with 4-byte frames, keep 1000.
    dataSize -= dataSize % blockAlign;
    if (dataSize <= 0) return kNotAWaveFile;  // a header with no sound in it
    wave.file = bytes;
    wave.dataOffset = qsizetype(dataAt);
    wave.dataBytes = qsizetype(dataSize);
    *out = std::move(wave);
    return QString();
}

QString soundOpenError(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot play sound %1: %2").arg(path, reason);
}

namespace {

std::shared_ptr<const WaveData> loadWave(const QString& path, WaveFileCache::Entry* entry) {
    const auto fail = [&](const char* reason) {
        return AppError(soundOpenError(path, QString::fromLatin1(reason)));
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A missing path or a directory is reported as not existing before any open is tried.
    if (::stat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        throw fail("the file does not exist");
    // A pipe put at the name must not hold up the caller until a writer comes.
    RegularFile file(path);
    // An openError of 0 is reported as not a wave file, ENOENT as missing, and any other error as
    // unreadable.
    if (!file.isOpen()) {
        if (file.openError() == 0) throw fail("not a wave file");
        throw fail(file.openError() == ENOENT ? "the file does not exist"
                                              : "the file cannot be read");
    }
    // From here on, the checks use the opened file's own status, not the earlier stat of the name.
    st = file.info();
    if (st.st_size > kMaxWaveFileBytes) throw fail("too large");

    // For example, 2 s and 500 ns give 2000000500.
    const qint64 mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A new path's default Entry has no wave, so it never matches.
    if (entry && entry->wave && entry->device == quint64(st.st_dev) &&
        entry->inode == quint64(st.st_ino) && entry->size == st.st_size &&
        entry->mtimeNs == mtimeNs)
        return entry->wave;

    // The size can change after fstat; the read stops one byte past the limit regardless.
    const std::optional<QByteArray> bytes = file.readAll(kMaxWaveFileBytes);
    if (!bytes) throw fail("the file cannot be read");
    if (bytes->size() > kMaxWaveFileBytes) throw fail("too large");

    auto wave = std::make_shared<WaveData>();
    const QString reason = parseWave(*bytes, wave.get());
    if (!reason.isEmpty()) throw AppError(soundOpenError(path, reason));
    // Filled only after a successful parse, with the status read before the bytes.
    if (entry) *entry = {quint64(st.st_dev), quint64(st.st_ino), st.st_size, mtimeNs, wave};
    return wave;
}

}  // namespace

std::shared_ptr<const WaveData> readWaveFile(const QString& path) {
    return loadWave(path, nullptr);
}

std::shared_ptr<const WaveData> WaveFileCache::load(const QString& path) {
    // operator[] inserts an empty entry for a new path. The catch removes it again, so a failed
    // load leaves nothing cached.
    Entry& entry = m_entries[path];
    try {
        return loadWave(path, &entry);
    } catch (...) {
        m_entries.remove(path);
        throw;
    }
}

}  // namespace numora
