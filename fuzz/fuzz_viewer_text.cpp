// The viewer's text for any file: no NUL, no bare CR, and one line per line end.
#include <cstdint>
#include <cstdlib>

#include "files/rows.h"
#include "files/viewer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = numora::viewerText(bytes);
    if (text.contains(QChar(0)) || text.contains(QLatin1Char('\r'))) std::abort();
    const numora::Rows rows = numora::splitRows(bytes);
    qsizetype breaks = text.count(QLatin1Char('\n'));
    // A file whose text does not end in a line end has one line more than line breaks.
    qsizetype end = bytes.indexOf('\0');
    if (end < 0) end = bytes.size();
    const bool endsWithBreak = end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r');
    const qsizetype expectedBreaks =
        endsWithBreak || rows.isEmpty() ? rows.size() : rows.size() - 1;
    if (breaks != expectedBreaks) std::abort();
    return 0;
}
