// The wave check on any bytes: it never reads outside them, and what it accepts is whole
// frames of a format the output can take, inside the file.
#include <cstdint>
#include <cstdlib>

#include "platform/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    numora::WaveData wave;
    const QString reason = numora::parseWave(bytes, &wave);
    if (!reason.isEmpty()) {
        if (reason != QLatin1String("not a wave file") &&
            reason != QLatin1String("unsupported wave format"))
            std::abort();
        return 0;
    }
    if (wave.dataBytes <= 0 || wave.dataOffset < 12 ||
        wave.dataOffset + wave.dataBytes > bytes.size() ||
        wave.dataBytes % wave.frameBytes() != 0 || wave.channels < 1 || wave.sampleRate < 1)
        std::abort();
    // Every byte of the sound data is readable (the sanitizer watches the read).
    unsigned sum = 0;
    for (qsizetype i = 0; i < wave.dataBytes; ++i) sum += uint8_t(wave.samples()[i]);
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
