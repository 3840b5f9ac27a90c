/*
 * Loads the question banks into ReviewBanks, splits recorded lines into question and typed answer,
 * and folds records from newest to oldest into the questions last answered wrong, each paired with
 * an answer. ReviewBanks keeps each bank's raw bytes with row offsets, plus one hash table from
 * question text to a row number counted across all banks. splitPiece uses that table and the
 * sorted row lengths. ReviewFold gives each distinct question an id and marks it decided by the
 * newest record that holds it. buildTable must run after the last addContent, because find and the
 * length list depend on it, and a ReviewFold holds a reference to its banks.
 */
#include "drill/review_set.h"

#include <QHashFunctions>
#include <algorithm>
#include <set>

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"
#include "drill/exact_decimal.h"
#include "drill/number_text.h"
#include "files/question_bank.h"

namespace numora {

namespace {

// Characters a number of the number rule is made of.
bool isNumberChar(char c) {
    // Only an uppercase 'E' counts. In splitPiece these characters only bound the trailing run;
    // isNumberRuleText judges the rest itself.
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E';
}

// The answer step's conversion of an answer row.
bool convertsAsAnswer(const QByteArray& row) {
    // Decodes the GBK bytes and converts them as the drill does. Only AppError is caught and means
    // "does not convert".
    try {
        strToFloat(fromGbk(row));
        return true;
    } catch (const AppError&) {
        return false;
    }
}

// Table entries keep row + 1 in these low 32 bits, so the number of rows across all banks must
// stay below this mask.
constexpr quint64 kRowMask = 0xFFFFFFFFu;

// Bounds of the fold's cache of split pieces.
constexpr qsizetype kPieceCacheEntries = 1 << 16;
// When either bound is reached, questionOf drops the whole piece cache before inserting the next
// piece.
constexpr qsizetype kPieceCacheBytes = 4 * 1024 * 1024;

}  // namespace

ReviewBanks ReviewBanks::load(const QString& baseDir) {
    ReviewBanks banks;
    // The self-made bank is asked last: a shipped bank's answer is the one a teacher checked.
    for (int range = 1; range <= kRangeCount; ++range) {
        // range % kRangeCount visits files 1 to kRangeCount-1 and then file 0 last. A file that
        // cannot be read becomes empty content, so that bank holds no rows.
        const BankFiles files = bankFiles(range % kRangeCount);
        banks.addContent(
            tryReadBankFile(joinPath(baseDir, files.questionFile)).value_or(QByteArray()),
            tryReadBankFile(joinPath(baseDir, files.answerFile)).value_or(QByteArray()));
    }
    // Runs only once every bank is added, because row numbers depend on the banks' order.
    banks.buildTable();
    return banks;
}

ReviewBanks ReviewBanks::fromPairs(const QList<QPair<Rows, Rows>>& pairs) {
    ReviewBanks banks;
    for (const auto& pair : pairs) banks.addContent(joinRows(pair.first), joinRows(pair.second));
    banks.buildTable();
    return banks;
}

void ReviewBanks::addContent(QByteArray questions, QByteArray answers) {
    Bank bank;
    bank.questions = std::move(questions);
    bank.answers = std::move(answers);
    bank.questionRows.build(bank.questions);
    bank.answerRows.build(bank.answers);
    // Row numbers run on across banks. For example, banks of 100 and 50 rows start at 0 and 100,
    // and a third bank starts at 150.
    bank.firstRow = m_banks.empty()
                        ? 0
                        : m_banks.back().firstRow + quint64(m_banks.back().questionRows.count());
    // Row numbers must fit the table's 32 bits; twelve banks within the size limit always do.
    if (bank.firstRow + quint64(bank.questionRows.count()) >= kRowMask) return;
    m_banks.push_back(std::move(bank));
}

// upper_bound finds the first bank starting after the row, so the bank before it holds the row.
// Banks with zero rows share their successor's firstRow and are never picked. The row must lie
// within the banks.
const ReviewBanks::Bank& ReviewBanks::bankOf(quint64 row) const {
    const auto after = std::upper_bound(m_banks.begin(), m_banks.end(), row,
                                        [](quint64 r, const Bank& b) { return r < b.firstRow; });
    return *(after - 1);
}

std::string_view ReviewBanks::rowText(quint64 row) const {
    const Bank& bank = bankOf(row);
    const RowSpan span = bank.questionRows.span(bank.questions, qsizetype(row - bank.firstRow));
    return std::string_view(bank.questions.constData() + span.offset, size_t(span.length));
}

bool ReviewBanks::hasAnswer(quint64 row) const {
    const Bank& bank = bankOf(row);
    // A question row has an answer only as far as the answer file's rows go.
    return qsizetype(row - bank.firstRow) < bank.answerRows.count();
}

void ReviewBanks::buildTable() {
    // Hashing depends on this seed, so find must hash with the same m_seed.
    m_seed = QHashSeed::globalSeed();
    qsizetype rows = 0;
    for (const Bank& bank : m_banks) rows += bank.questionRows.count();
    size_t capacity = 16;
    while (capacity * 3 / 4 < size_t(rows)) capacity *= 2;
    m_table.assign(capacity, 0);
    const size_t mask = capacity - 1;

    // Short lengths are marked in a bitmap; a row of 4 KiB or more is rare enough for a set.
    constexpr qsizetype kSmall = 4096;
    std::vector<bool> small(kSmall, false);
    std::set<qsizetype> large;

    for (const Bank& bank : m_banks) {
        for (qsizetype i = 0; i < bank.questionRows.count(); ++i) {
            const RowSpan span = bank.questionRows.span(bank.questions, i);
            // Empty rows are never entered; find rejects the empty row before probing.
            if (span.length == 0) continue;
            if (span.length < kSmall)
                small[size_t(span.length)] = true;
            else
                large.insert(span.length);
            const std::string_view text(bank.questions.constData() + span.offset,
                                        size_t(span.length));
            const size_t hash = qHash(QByteArrayView(text.data(), qsizetype(text.size())), m_seed);
            const quint64 row = bank.firstRow + quint64(i);
            // Adding one to the row keeps every entry nonzero even when the tag is 0, so 0 can
            // mark an empty slot.
            const quint64 entry = (quint64(hash >> 32) << 32) | (row + 1);
            for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
                quint64& held = m_table[slot];
                if (held == 0) {
                    held = entry;
                    break;
                }
                // The tag rejects most other rows cheaply before the full text comparison.
                if ((held >> 32) != (entry >> 32) || rowText((held & kRowMask) - 1) != text)
                    continue;
                // The first pair of a question counts; a row with no answer row yields to a
                // later one that has.
                if (!hasAnswer((held & kRowMask) - 1) && hasAnswer(row)) held = entry;
                break;
            }
        }
    }
    // The bitmap gives lengths 1 to 4095 in ascending order, and the set adds 4096 and up in
    // ascending order, so the whole list ascends with each length once.
    m_lengths.clear();
    for (qsizetype length = 1; length < kSmall; ++length)
        if (small[size_t(length)]) m_lengths.push_back(length);
    m_lengths.insert(m_lengths.end(), large.begin(), large.end());
}

quint64 ReviewBanks::find(std::string_view row) const {
    // m_table is empty only before buildTable has run.
    if (row.empty() || m_table.empty()) return 0;
    const size_t hash = qHash(QByteArrayView(row.data(), qsizetype(row.size())), m_seed);
    const quint64 tag = quint64(hash >> 32);
    const size_t mask = m_table.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 held = m_table[slot];
        if (held == 0) return 0;
        // Returns the raw entry, not the row; callers strip the tag and subtract one.
        if ((held >> 32) == tag && rowText((held & kRowMask) - 1) == row) return held;
    }
}

std::optional<QByteArray> ReviewBanks::answerOf(const QByteArray& question) const {
    const quint64 held = find(std::string_view(question.constData(), size_t(question.size())));
    if (held == 0) return std::nullopt;
    const quint64 row = (held & kRowMask) - 1;
    const Bank& bank = bankOf(row);
    const qsizetype i = qsizetype(row - bank.firstRow);
    if (i >= bank.answerRows.count()) return std::nullopt;
    const RowSpan span = bank.answerRows.span(bank.answers, i);
    // The answer bytes are copied out unchanged; the answer step's conversion is checked by the
    // caller.
    return QByteArray(bank.answers.constData() + span.offset, span.length);
}

std::optional<SplitPiece> splitPiece(const QByteArray& piece, const ReviewBanks& banks) {
    // The typed answer is a number of the rule: a run of at most kLongestNumberText number
    // characters at the end, so a question row ends inside that run and no earlier.
    const qsizetype runLimit = std::max<qsizetype>(0, piece.size() - kLongestNumberText);
    qsizetype numberStart = piece.size();
    while (numberStart > runLimit && isNumberChar(piece[numberStart - 1])) --numberStart;
    // The question must cover everything before the trailing number run, and at least one byte.
    const qsizetype shortest = std::max<qsizetype>(numberStart, 1);
    // At most size - 1, so the typed answer is never empty.
    const qsizetype longest = std::min(piece.size() - 1, banks.longestRow());
    const std::vector<qsizetype>& lengths = banks.rowLengths();
    // Lengths are tried from longest to shortest, so the first match wins as the longest question.
    // For example, "3+4=7" has its run start at 4, so only length 4 ("3+4=") is tried, leaving
    // "7".
    for (auto it = std::upper_bound(lengths.begin(), lengths.end(), longest);
         it != lengths.begin();) {
        const qsizetype length = *--it;
        if (length < shortest) break;
        if (!banks.isQuestionRow(std::string_view(piece.constData(), size_t(length)))) continue;
        const QByteArray rest = piece.mid(length);
        if (isNumberRuleText(rest)) return SplitPiece{piece.left(length), rest};
    }
    const qsizetype equals = piece.lastIndexOf('=');
    if (equals < 0) return std::nullopt;
    // The fallback keeps "=" in the question; the answer after it may be empty or any text.
    return SplitPiece{piece.left(equals + 1), piece.mid(equals + 1)};
}

int ReviewFold::questionOf(const QByteArray& piece) {
    if (const auto cached = m_pieceIds.constFind(piece); cached != m_pieceIds.constEnd())
        return *cached;
    int id = -1;
    if (const std::optional<SplitPiece> split = splitPiece(piece, m_banks)) {
        const auto known = m_questionIds.constFind(split->question);
        if (known != m_questionIds.constEnd()) {
            id = *known;
        } else {
            // The question vectors grow together, so an id indexes each of them.
            id = int(m_questions.size());
            m_questions.push_back(split->question);
            m_questionIds.insert(split->question, id);
            m_decided.push_back(false);
            m_touchedBy.push_back(0);
            m_lastRight.push_back(false);
            m_firstWrong.push_back(-1);
        }
    }
    // The cache is cleared before the insert, so it always holds at least the current piece. The
    // byte count covers piece sizes only.
    if (m_pieceIds.size() >= kPieceCacheEntries || m_pieceBytes >= kPieceCacheBytes) {
        m_pieceIds.clear();
        m_pieceBytes = 0;
    }
    m_pieceIds.insert(piece, id);
    m_pieceBytes += piece.size();
    return id;
}

void ReviewFold::addOlderRecord(const RecordContent& record) {
    // Stamping with the record count marks what this record touched without clearing vectors.
    // Stamps start at 1, and 0 means never touched.
    ++m_records;
    // The questions this record decides: those no newer record held. In this record the
    // last line of a question gives its outcome, its first wrong line its place.
    std::vector<int> touched;
    for (qsizetype i = 0; i < record.lines.size(); ++i) {
        const RecordLine& line = record.lines[i];
        const int id = questionOf(line.piece);
        // A question is already decided when a newer record held it; this older record cannot
        // change it.
        if (id < 0 || m_decided[size_t(id)]) continue;
        if (m_touchedBy[size_t(id)] != m_records) {
            m_touchedBy[size_t(id)] = m_records;
            m_firstWrong[size_t(id)] = -1;
            touched.push_back(id);
        }
        m_lastRight[size_t(id)] = line.right;
        if (!line.right && m_firstWrong[size_t(id)] < 0) m_firstWrong[size_t(id)] = i;
    }
    std::vector<std::pair<qsizetype, int>> wrong;
    for (const int id : touched) {
        // Questions are marked decided only after the loop, so a question's later lines in this
        // same record still update its outcome.
        m_decided[size_t(id)] = true;
        if (!m_lastRight[size_t(id)]) wrong.emplace_back(m_firstWrong[size_t(id)], id);
    }
    // Each line maps to a single question, so the sort orders wrong questions by their first wrong
    // line. Records come newest first, so the newest record's questions lead the set.
    std::sort(wrong.begin(), wrong.end());
    for (const auto& [line, id] : wrong) {
        const QByteArray& question = m_questions[size_t(id)];
        std::optional<QByteArray> answer = m_banks.answerOf(question);
        // An answer row the drill could not convert would stop the drill at its draw.
        if (answer && !convertsAsAnswer(*answer)) answer.reset();
        if (!answer) answer = workOutAnswer(question);
        // A question with no answer is left out but stays decided, so an older record cannot bring
        // it back.
        if (!answer) continue;
        m_set.questions.append(question);
        m_set.answers.append(*answer);
    }
}

ReviewSet buildReviewSet(const QList<RecordContent>& records, const ReviewBanks& banks) {
    ReviewFold fold(banks);
    // The records come oldest first, so they are walked from the end to give the fold newest
    // first.
    for (qsizetype r = records.size() - 1; r >= 0; --r) fold.addOlderRecord(records[r]);
    return fold.takeSet();
}

ReviewSet buildReviewSet(const QString& baseDir) {
    return buildReviewSet(baseDir, baseDir + QStringLiteral("/job"));
}

ReviewSet buildReviewSet(const QString& baseDir, const QString& recordFolder) {
    const QList<RecordFile> files = listRecordFiles(recordFolder);
    // The banks are read only once a record is there to need them.
    std::optional<ReviewBanks> banks;
    // fold is declared after banks, so it is destroyed first while the banks it refers to still
    // exist.
    std::optional<ReviewFold> fold;
    // The last file of the list is folded first, as the newest. Records that cannot be read are
    // skipped.
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        const std::optional<RecordContent> record = readRecord(*file);
        if (!record) continue;
        if (!fold) {
            banks.emplace(ReviewBanks::load(baseDir));
            fold.emplace(*banks);
        }
        fold->addOlderRecord(*record);
    }
    // With no readable record, the banks are never read and the set is empty.
    return fold ? fold->takeSet() : ReviewSet{};
}

}  // namespace numora
