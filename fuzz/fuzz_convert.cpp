// The two text conversions on any text: they either give a value or throw the program's
// error naming the text, and what they accept survives a round trip.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = numora::fromGbk(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        const int value = numora::strToInt(text);
        if (numora::strToInt(QString::number(value)) != value) std::abort();
    } catch (const numora::AppError& e) {
        if (!e.message().endsWith(QStringLiteral("' is not a valid integer value"))) std::abort();
    }
    try {
        const long double value = numora::strToFloat(text);
        if (!std::isfinite(value)) std::abort();
        const long double again = numora::strToFloat(numora::formatNumber(value));
        if (std::fabs(value) >= LDBL_MIN && std::fabs((again - value) / value) > 1e-14L)
            std::abort();
    } catch (const numora::AppError& e) {
        if (!e.message().endsWith(QStringLiteral("' is not a valid floating point value")))
            std::abort();
    }
    return 0;
}
