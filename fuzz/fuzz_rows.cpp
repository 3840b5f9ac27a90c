// Reading rows from any bytes: no row holds a line end or NUL, and writing the rows and
// reading them again gives the same rows.
#include <cstdint>
#include <cstdlib>

#include "files/rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const numora::Rows rows = numora::splitRows(bytes);
    for (const QByteArray& row : rows)
        if (row.contains('\r') || row.contains('\n') || row.contains('\0')) std::abort();
    if (numora::splitRows(numora::joinRows(rows)) != rows) std::abort();
    const QByteArray normalized = numora::normalizeLineEnds(bytes);
    if (normalized.contains('\0')) std::abort();
    // Normalized text holds only CR LF pairs, and splits into the same rows.
    for (qsizetype i = 0; i < normalized.size(); ++i) {
        if (normalized[i] == '\r' && (i + 1 >= normalized.size() || normalized[i + 1] != '\n'))
            std::abort();
        if (normalized[i] == '\n' && (i == 0 || normalized[i - 1] != '\r')) std::abort();
    }
    if (numora::splitRows(normalized) != rows) std::abort();
    return 0;
}
