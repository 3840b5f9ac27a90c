#pragma once

// The review range: the questions the pupil's own records show as last answered wrong,
// with their answers, ready to stand in for a bank's two lists. Building the set reads
// records and banks and writes nothing.
//
// Use at log-in (row 12 of the range list):
//     const ReviewSet set = buildReviewSet(baseDir, recordFolder);
//     if (set.questions.isEmpty()) { /* "没有需要重练的错题。" and stop */ }
//     questions.assign(set.questions); answers.assign(set.answers);   // RowList
// Row i of answers belongs to row i of questions; both are GBK bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "files/record_reader.h"
#include "files/text_rows.h"

namespace numora {

// The row of the range list that builds its lists from the records.
constexpr int kReviewRangeIndex = 12;

struct ReviewSet {
    Rows questions;
    Rows answers;
};

// The question rows and answers of the banks, as the set needs them.
class ReviewBanks {
  public:
    // Reads the twelve banks under baseDir + "/data". A bank file that cannot be read adds
    // nothing. Answers are taken from the shipped banks in range order, then the self-made
    // bank; in each bank, rows pair only as far as both files go, the first pair of a
    // question counting.
    static ReviewBanks load(const QString& baseDir);

    // Banks given as (question rows, answer rows) pairs in the order of preference.
    static ReviewBanks fromPairs(const QList<QPair<Rows, Rows>>& banks);

    // Every question row of every bank, answered or not.
    bool isQuestionRow(std::string_view row) const { return m_rows.count(row) != 0; }
    qsizetype longestRow() const { return m_longest; }
    // The answer row paired with the question, bytes unchanged; nullopt when no bank has one.
    std::optional<QByteArray> answerOf(const QByteArray& question) const;

  private:
    void add(const Rows& questions, const Rows& answers);

    // The keys look into the rows kept here; QByteArray's shared buffers keep them valid in
    // copies too. Each question row maps to its first answer, or to none.
    QList<Rows> m_kept;
    std::unordered_map<std::string_view, std::optional<QByteArray>> m_rows;
    qsizetype m_longest = 0;
};

struct SplitPiece {
    QByteArray question;
    QByteArray answer;  // the typed answer as the record wrote it
};

// Splits a record line's middle piece into question and typed answer: the longest question
// row of the banks the piece begins with, when the rest is a number as the number rule
// writes it ("15", "-3", "2.5", "5E-5"); otherwise the question ends at the last "=".
// nullopt when neither applies.
std::optional<SplitPiece> splitPiece(const QByteArray& piece, const ReviewBanks& banks);

// True when the text is a number exactly as the number rule writes one.
bool isNumberRuleText(const QByteArray& text);

// The answer of a question worked out from its text: decimal numbers, + - × ÷, round
// brackets (ASCII or full-width), the usual precedence, ending in "=", blanks allowed
// between. The value is exact and written by the number rule; nullopt when the text is of
// another form, divides by zero, grows beyond what can be held exactly, or its value is not
// a terminating decimal.
std::optional<QByteArray> workOutAnswer(const QByteArray& question);

// The set from records given oldest first: the questions whose latest outcome is wrong,
// newest wrong answers first, each question once, with their answers (from the banks, else
// worked out; questions with neither are left out). A bank's answer row that the drill
// could not convert to a number counts as no answer.
ReviewSet buildReviewSet(const QList<RecordContent>& recordsOldestFirst, const ReviewBanks& banks);

// The whole build: the records of recordFolder (not its subfolders: the job folder, or a
// pupil's folder in it) and the banks of baseDir + "/data". A missing folder or unreadable
// records give fewer questions, never an error.
ReviewSet buildReviewSet(const QString& baseDir, const QString& recordFolder);
// The same over the records of the job folder itself.
ReviewSet buildReviewSet(const QString& baseDir);

}  // namespace numora
