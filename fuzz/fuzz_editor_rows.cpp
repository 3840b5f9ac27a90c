// The editor's rows: a bank file's content followed by a run of add, change, delete and read
// operations, checked step by step against a plain list that does what the editor's list
// does at its edges.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/app_error.h"
#include "files/editable_rows.h"

namespace {

// Runs f and tells whether it threw the program's error with the given message.
template <class F>
bool throwsMessage(F f, const QString& message) {
    try {
        f();
    } catch (const numora::AppError& e) {
        return e.message() == message;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says how much of the input is file content; the rest are operations.
    if (size < 1) return 0;
    const size_t contentSize = std::min<size_t>(data[0] * 4u, size - 1);
    const QByteArray content(reinterpret_cast<const char*>(data + 1),
                             static_cast<qsizetype>(contentSize));
    numora::EditableRows rows;
    rows.setContent(content);
    numora::Rows expected = numora::splitRows(content);
    if (rows.rows() != expected) std::abort();

    for (size_t p = 1 + contentSize; p + 1 < size; p += 2) {
        const int op = data[p] % 4;
        const qsizetype n = expected.size();
        // Indexes around the list's ends matter most: -2 .. n + 1, then anything.
        const qsizetype i = static_cast<qsizetype>(data[p + 1]) - 2;
        const QByteArray text = QByteArray::number(qulonglong(p));
        switch (op) {
            case 0:
                rows.add(text);
                expected.append(text);
                break;
            case 1:
                if (i >= 0 && i < n) {
                    rows.replace(i, text);
                    expected[i] = text;
                } else if (i == n || i == -1) {
                    rows.replace(i, text);
                    expected.append(text);
                } else if (!throwsMessage([&] { rows.replace(i, text); },
                                          QStringLiteral("Unable to insert a line"))) {
                    std::abort();
                }
                break;
            case 2:
                rows.remove(i);
                if (i >= 0 && i < n) expected.removeAt(i);
                break;
            default:
                if (i >= 0 && i < n) {
                    if (rows.at(i) != expected[i]) std::abort();
                } else if (!throwsMessage([&] { rows.at(i); },
                                          QStringLiteral("List index out of bounds (%1)").arg(i))) {
                    std::abort();
                }
        }
        if (rows.count() != expected.size()) std::abort();
    }
    if (rows.rows() != expected) std::abort();
    if (rows.fileBytes() != numora::joinRows(expected)) std::abort();
    return 0;
}
