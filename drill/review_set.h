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
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "files/question_bank.h"
#include "files/record_reader.h"
#include "files/rows.h"

namespace numora {

// The row of the range list that builds its lists from the records.
constexpr int kReviewRangeIndex = 12;

struct ReviewSet {
    Rows questions;
    Rows answers;
};

// The question rows and answers of the banks, as the set needs them: each bank kept as its
// file content with row offsets, and one open-addressing table from a question row to the
// bank row that answers it, so a bank costs little more than its files.
class ReviewBanks {
  public:
    // Reads the twelve banks under baseDir + "/data". A bank file that cannot be read (or is
    // larger than the bank limit) adds nothing. Answers are taken from the shipped banks in
    // range order, then the self-made bank; in each bank, rows pair only as far as both
    // files go, the first pair of a question counting.
    static ReviewBanks load(const QString& baseDir);

    // Banks given as (question rows, answer rows) pairs in the order of preference.
    static ReviewBanks fromPairs(const QList<QPair<Rows, Rows>>& banks);

    // Every question row of every bank, answered or not; the empty row never counts.
    bool isQuestionRow(std::string_view row) const { return find(row) != 0; }
    qsizetype longestRow() const { return m_lengths.empty() ? 0 : m_lengths.back(); }
    // The lengths that question rows have, ascending, each once.
    const std::vector<qsizetype>& rowLengths() const { return m_lengths; }
    // The answer row paired with the question, bytes unchanged; nullopt when no bank has one.
    std::optional<QByteArray> answerOf(const QByteArray& question) const;

  private:
    struct Bank {
        QByteArray questions;
        QByteArray answers;
        RowOffsets questionRows;
        RowOffsets answerRows;
        quint64 firstRow = 0;  // number of this bank's row 0 among all banks' rows
    };

    void addContent(QByteArray questions, QByteArray answers);
    void buildTable();
    // The table entry of a row: high 32 bits a tag from its hash, low 32 bits its number
    // among all banks' rows plus one; 0 is an empty slot.
    quint64 find(std::string_view row) const;
    const Bank& bankOf(quint64 row) const;
    std::string_view rowText(quint64 row) const;
    bool hasAnswer(quint64 row) const;

    std::vector<Bank> m_banks;
    std::vector<quint64> m_table;
    std::vector<qsizetype> m_lengths;
    size_t m_seed = 0;
};

struct SplitPiece {
    QByteArray question;
    QByteArray answer;  // the typed answer as the record wrote it
};

// Splits a record line's middle piece into question and typed answer: the longest question
// row of the banks the piece begins with, when the rest is a number as the number rule
// writes it ("15", "-3", "2.5", "5E-5"); otherwise the question ends at the last "=".
// nullopt when neither applies. The cost grows with the piece's length only: the rest
// being a number of the rule bounds the lengths to try, and only lengths that rows have
// are tried.
std::optional<SplitPiece> splitPiece(const QByteArray& piece, const ReviewBanks& banks);

// Builds the set from records given one at a time, newest first. A question's latest
// outcome is decided by the newest record that holds it, so once a record is folded in
// nothing of it is kept but its questions: memory grows with the distinct questions, never
// with the records.
class ReviewFold {
  public:
    explicit ReviewFold(const ReviewBanks& banks) : m_banks(banks) {}
    void addOlderRecord(const RecordContent& record);
    ReviewSet takeSet() { return std::move(m_set); }

  private:
    int questionOf(const QByteArray& piece);

    const ReviewBanks& m_banks;
    ReviewSet m_set;
    std::vector<QByteArray> m_questions;  // by question number
    QHash<QByteArray, int> m_questionIds;
    // Each distinct piece is split once; emptied when it grows past a bound, so pieces that
    // never repeat (a typed answer differing every time) cost no more than a record's worth.
    QHash<QByteArray, int> m_pieceIds;
    qsizetype m_pieceBytes = 0;
    std::vector<bool> m_decided;  // by question: its latest outcome is known
    // By question, for the record being folded in: which record last touched it, its last
    // outcome there and the line of its first wrong answer there.
    std::vector<int> m_touchedBy;
    std::vector<bool> m_lastRight;
    std::vector<qsizetype> m_firstWrong;
    int m_records = 0;
};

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
