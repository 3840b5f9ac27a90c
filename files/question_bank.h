#pragma once

#include <QString>
#include <optional>

#include "files/row_list.h"

namespace numora {

constexpr int kRangeCount = 12;

struct BankFiles {
    const char* questionFile;  // relative to the program's folder, as "\data\201.tm"
    const char* answerFile;
};

// The bank of a training range (0 = the self-made bank, 1..11 the shipped ones).
// Throws "List index out of bounds (%d)" for an index outside 0..11.
BankFiles bankFiles(int rangeIndex);

extern const char* const kSelfMadeQuestions;  // "\data\make.tm"
extern const char* const kSelfMadeAnswers;    // "\data\make.da"

// A path made of a base folder and a relative name written with backslashes, as in
// "\data\make.tm": the name is appended with "/" as separator.
QString joinPath(const QString& baseDir, const char* relativeName);

// The largest bank file read, 256 MiB: far beyond any bank a class writes (a 200 MB bank of
// 11.6 million rows still loads), yet a file that claims more, a sparse one too, is refused
// before a byte of it is read instead of taking its size in memory.
constexpr qint64 kBankReadLimit = qint64(256) * 1024 * 1024;

// A bank file's bytes through the regular-file reader, never more than kBankReadLimit;
// nullopt when it is missing, not a regular file (a pipe would block, a device never end),
// unreadable or larger than the limit.
std::optional<QByteArray> tryReadBankFile(const QString& path);

// tryReadBankFile, or "Cannot open file <path>".
QByteArray readBankFile(const QString& path);

// Loads the bank of a range for a drill. Both lists are emptied first (answers, then
// questions); then the answer file is read, then the question file. A failure stops where
// it happens, so a missing answer file leaves both lists empty and a missing question file
// leaves the answers loaded.
void loadBank(const QString& baseDir, int rangeIndex, RowList& questions, RowList& answers);

}  // namespace numora
