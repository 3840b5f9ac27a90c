// Byte strings with line ends and NULs in test output, and checks of the program's errors.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>

#include "base/app_error.h"
#include "files/rows.h"

namespace numora::test {

// Wraps exactly n bytes starting at s, so a NUL inside the text stays in the array instead of
// ending it.
inline QByteArray bytes(const char* s, size_t n) {
    return QByteArray(s, static_cast<qsizetype>(n));
}
// sizeof a string literal counts its closing NUL, so subtracting one keeps just the written bytes;
// for example, RAW("a\0b") gives three bytes.
#define RAW(literal) bytes(literal, sizeof(literal) - 1)

// Writes CR, LF and NUL as visible escapes, so a failure message shows where the line ends and
// NULs fall.
inline std::string show(const QByteArray& b) {
    std::string out;
    for (char c : b) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

inline std::string show(const Rows& rows) {
    std::string out = "{";
    for (const QByteArray& r : rows) out += " \"" + show(r) + "\"";
    return out + " }";
}

// The test fails if f returns normally. An AppError passes only with exactly this message, and any
// other exception goes on to the caller.
template <typename F>
inline void expectAppError(F&& f, const QString& message) {
    try {
        f();
        ADD_FAILURE() << "no error; expected " << message.toStdString();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), message);
    }
}

}  // namespace numora::test
