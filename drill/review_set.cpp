#include "drill/review_set.h"

#include <QFile>
#include <QFileInfo>

#include "files/question_bank.h"
#include "platform/app_error.h"
#include "platform/convert.h"
#include "platform/gbk.h"

namespace numora {

namespace {

Rows readRowsOrNothing(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {};
    return splitRows(bytes);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters a number of the number rule is made of.
bool isNumberChar(char c) {
    return isDigit(c) || c == '.' || c == '-' || c == 'E';
}

// An exact fraction; every step checks for overflow instead of rounding.
using Int = __int128;

Int gcdOf(Int a, Int b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

struct Fraction {
    Int num = 0;
    Int den = 1;  // always positive, and num/den in lowest terms
};

constexpr Int kMinInt = static_cast<Int>(static_cast<unsigned __int128>(1) << 127);

std::optional<Fraction> reduced(Int num, Int den) {
    // The most negative value has no positive counterpart; taking it out keeps negation safe.
    if (den == 0 || num == kMinInt || den == kMinInt) return std::nullopt;
    if (den < 0) {
        if (__builtin_mul_overflow(num, -1, &num) || __builtin_mul_overflow(den, -1, &den))
            return std::nullopt;
    }
    const Int g = gcdOf(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return Fraction{num, den};
}

std::optional<Fraction> add(const Fraction& a, const Fraction& b, bool subtract) {
    Int left, right, den;
    if (__builtin_mul_overflow(a.num, b.den, &left) ||
        __builtin_mul_overflow(b.num, a.den, &right) || __builtin_mul_overflow(a.den, b.den, &den))
        return std::nullopt;
    Int num;
    if (subtract ? __builtin_sub_overflow(left, right, &num)
                 : __builtin_add_overflow(left, right, &num))
        return std::nullopt;
    return reduced(num, den);
}

std::optional<Fraction> multiply(const Fraction& a, const Fraction& b, bool divide) {
    const Int bNum = divide ? b.den : b.num;
    const Int bDen = divide ? b.num : b.den;
    // Cross-reducing first keeps the products small.
    const Int g1 = gcdOf(a.num, bDen);
    const Int g2 = gcdOf(bNum, a.den);
    if (bDen == 0) return std::nullopt;
    Int num, den;
    if (__builtin_mul_overflow(g1 ? a.num / g1 : a.num, g2 ? bNum / g2 : bNum, &num) ||
        __builtin_mul_overflow(g2 ? a.den / g2 : a.den, g1 ? bDen / g1 : bDen, &den))
        return std::nullopt;
    return reduced(num, den);
}

// Recursive descent over the decoded question text:
//   expression := term (("+" | "-") term)*
//   term       := factor (("×" | "÷") factor)*
//   factor     := number | "(" expression ")" | "-" factor at the start or after "("
class Evaluator {
  public:
    explicit Evaluator(const QString& text) : m_text(text) {}

    std::optional<Fraction> run() {
        std::optional<Fraction> value = expression(true);
        if (!value) return std::nullopt;
        if (!take(u'=')) return std::nullopt;
        skipBlanks();
        if (m_pos != m_text.size()) return std::nullopt;
        return value;
    }

  private:
    static constexpr int kMaxDepth = 64;

    void skipBlanks() {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == QLatin1Char(' ') || m_text[m_pos] == QChar(0x3000)))
            ++m_pos;
    }

    bool take(char16_t c) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == QChar(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::optional<Fraction> expression(bool opening) {
        std::optional<Fraction> value = term(opening);
        while (value) {
            if (take(u'+'))
                value =
                    combine(value, term(false), [](auto& a, auto& b) { return add(a, b, false); });
            else if (take(u'-'))
                value =
                    combine(value, term(false), [](auto& a, auto& b) { return add(a, b, true); });
            else
                break;
        }
        return value;
    }

    std::optional<Fraction> term(bool opening) {
        std::optional<Fraction> value = factor(opening);
        while (value) {
            if (take(u'×'))
                value = combine(value, factor(false),
                                [](auto& a, auto& b) { return multiply(a, b, false); });
            else if (take(u'÷'))
                value = combine(value, factor(false),
                                [](auto& a, auto& b) { return multiply(a, b, true); });
            else
                break;
        }
        return value;
    }

    template <typename Op>
    static std::optional<Fraction> combine(const std::optional<Fraction>& a,
                                           const std::optional<Fraction>& b, Op op) {
        if (!a || !b) return std::nullopt;
        return op(*a, *b);
    }

    std::optional<Fraction> factor(bool opening) {
        if (++m_depth > kMaxDepth) return std::nullopt;
        std::optional<Fraction> value;
        if (take(u'(') || take(u'（')) {
            value = expression(true);
            if (value && !take(u')') && !take(u'）')) value.reset();
        } else if (opening && take(u'-')) {
            value = combine(Fraction{}, factor(false),
                            [](auto& a, auto& b) { return add(a, b, true); });
        } else {
            value = number();
        }
        --m_depth;
        return value;
    }

    std::optional<Fraction> number() {
        skipBlanks();
        Int num = 0, den = 1;
        qsizetype digits = 0;
        bool point = false;
        for (; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('.') && !point && digits > 0) {
                point = true;
                continue;
            }
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
            if (__builtin_mul_overflow(num, 10, &num) ||
                __builtin_add_overflow(num, c.unicode() - '0', &num))
                return std::nullopt;
            if (point && __builtin_mul_overflow(den, 10, &den)) return std::nullopt;
            ++digits;
        }
        // "12." has no fraction digits: not a number the banks write.
        if (digits == 0 || (point && m_text[m_pos - 1] == QLatin1Char('.'))) return std::nullopt;
        return reduced(num, den);
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

std::string digitsOf(Int value) {
    if (value == 0) return "0";
    std::string out;
    while (value > 0) {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return out;
}

// The exact decimal text of a fraction whose denominator has no prime factor but 2 and 5.
std::optional<QString> exactDecimal(const Fraction& f) {
    Int den = f.den;
    while (den % 2 == 0) den /= 2;
    while (den % 5 == 0) den /= 5;
    if (den != 1) return std::nullopt;
    const bool negative = f.num < 0;
    const Int magnitude = negative ? -f.num : f.num;
    std::string text = negative ? "-" : "";
    text += digitsOf(magnitude / f.den);
    Int rest = magnitude % f.den;
    if (rest != 0) text.push_back('.');
    while (rest != 0) {
        if (__builtin_mul_overflow(rest, 10, &rest)) return std::nullopt;
        text.push_back(static_cast<char>('0' + static_cast<int>(rest / f.den)));
        rest %= f.den;
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The answer step's conversion of an answer row.
bool convertsAsAnswer(const QByteArray& row) {
    try {
        strToFloat(fromGbk(row));
        return true;
    } catch (const AppError&) {
        return false;
    }
}

}  // namespace

ReviewBanks ReviewBanks::load(const QString& baseDir) {
    ReviewBanks banks;
    // The self-made bank is asked last: a shipped bank's answer is the one a teacher checked.
    for (int range = 1; range <= kRangeCount; ++range) {
        const BankFiles files = bankFiles(range % kRangeCount);
        banks.add(readRowsOrNothing(joinPath(baseDir, files.questionFile)),
                  readRowsOrNothing(joinPath(baseDir, files.answerFile)));
    }
    return banks;
}

ReviewBanks ReviewBanks::fromPairs(const QList<QPair<Rows, Rows>>& pairs) {
    ReviewBanks banks;
    for (const auto& pair : pairs) banks.add(pair.first, pair.second);
    return banks;
}

void ReviewBanks::add(const Rows& questions, const Rows& answers) {
    m_kept.append(questions);
    m_rows.reserve(m_rows.size() + size_t(questions.size()));
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const QByteArray& row = questions[i];
        std::optional<QByteArray>& answer =
            m_rows[std::string_view(row.constData(), size_t(row.size()))];
        m_longest = std::max(m_longest, row.size());
        if (i < answers.size() && !answer) answer = answers[i];
    }
}

std::optional<QByteArray> ReviewBanks::answerOf(const QByteArray& question) const {
    const auto it = m_rows.find(std::string_view(question.constData(), size_t(question.size())));
    if (it == m_rows.end()) return std::nullopt;
    return it->second;
}

bool isNumberRuleText(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 32) return false;
    qsizetype i = 0;
    if (text[i] == '-') ++i;
    const qsizetype mantissa = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == mantissa) return false;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fraction = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == fraction) return false;
    }
    if (i < text.size() && text[i] == 'E') {
        ++i;
        if (i < text.size() && text[i] == '-') ++i;
        const qsizetype exponent = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == exponent) return false;
    }
    if (i != text.size()) return false;
    // Plain decimals of at most 15 significant digits from 0.0001 up to below 1E15 come back
    // unchanged from the rule, and are most answers; only the rest needs the round trip.
    if (text.indexOf('E') < 0) {
        const qsizetype point = text.indexOf('.');
        const qsizetype intDigits = (point < 0 ? text.size() : point) - mantissa;
        const bool zeroInt = text[mantissa] == '0';
        if (zeroInt && intDigits > 1) return false;                            // "08"
        if (point < 0) return intDigits <= 15 && !(zeroInt && mantissa == 1);  // not "-0"
        if (text.back() == '0') return false;                                  // "2.50"
        qsizetype leadingZeros = 0;
        if (zeroInt)
            while (text[point + 1 + leadingZeros] == '0') ++leadingZeros;
        const qsizetype fraction = text.size() - point - 1;
        const qsizetype significant = zeroInt ? fraction - leadingZeros : intDigits + fraction;
        if (intDigits <= 15 && significant <= 15 && leadingZeros <= 3) return true;
    }
    // The shape alone lets through "08", "2.50" or "0.00001"; the rule writes each one way.
    try {
        return formatNumber(strToFloat(QString::fromLatin1(text))).toLatin1() == text;
    } catch (const AppError&) {
        return false;  // beyond the range of a number
    }
}

std::optional<SplitPiece> splitPiece(const QByteArray& piece, const ReviewBanks& banks) {
    qsizetype numberStart = piece.size();
    while (numberStart > 0 && isNumberChar(piece[numberStart - 1])) --numberStart;
    const qsizetype shortest = std::max<qsizetype>(numberStart, 1);
    for (qsizetype length = std::min(piece.size() - 1, banks.longestRow()); length >= shortest;
         --length) {
        if (!banks.isQuestionRow(std::string_view(piece.constData(), size_t(length)))) continue;
        const QByteArray rest = piece.mid(length);
        if (isNumberRuleText(rest)) return SplitPiece{piece.left(length), rest};
    }
    const qsizetype equals = piece.lastIndexOf('=');
    if (equals < 0) return std::nullopt;
    return SplitPiece{piece.left(equals + 1), piece.mid(equals + 1)};
}

std::optional<QByteArray> workOutAnswer(const QByteArray& question) {
    const QString text = fromGbk(question);
    const std::optional<Fraction> value = Evaluator(text).run();
    if (!value) return std::nullopt;
    const std::optional<QString> decimal = exactDecimal(*value);
    if (!decimal) return std::nullopt;
    try {
        return formatNumber(strToFloat(*decimal)).toLatin1();
    } catch (const AppError&) {
        return std::nullopt;
    }
}

ReviewSet buildReviewSet(const QList<RecordContent>& records, const ReviewBanks& banks) {
    // Records repeat the same pieces many times: each distinct piece is split once, and each
    // question gets a number, so the passes below work on numbers rather than text.
    // Keys look into the records' pieces and the question list, which outlive the maps.
    std::unordered_map<std::string_view, int> idOfPiece;
    std::unordered_map<std::string_view, int> idOfQuestion;
    QList<QByteArray> questions;
    QList<bool> latestRight;
    QList<int> lineIds;  // every record line's question number, -1 when it has none
    qsizetype lineCount = 0;
    for (const RecordContent& record : records) lineCount += record.lines.size();
    lineIds.reserve(lineCount);
    idOfPiece.reserve(size_t(lineCount));

    // Oldest to newest, line by line: what stays is each question's latest outcome.
    for (const RecordContent& record : records) {
        for (const RecordLine& line : record.lines) {
            const std::string_view pieceKey(line.piece.constData(), size_t(line.piece.size()));
            auto piece = idOfPiece.find(pieceKey);
            if (piece == idOfPiece.end()) {
                int id = -1;
                if (const std::optional<SplitPiece> split = splitPiece(line.piece, banks)) {
                    const std::string_view questionKey(split->question.constData(),
                                                       size_t(split->question.size()));
                    auto q = idOfQuestion.find(questionKey);
                    if (q == idOfQuestion.end()) {
                        questions.append(split->question);
                        latestRight.append(true);
                        const QByteArray& kept = questions.last();
                        q = idOfQuestion
                                .emplace(std::string_view(kept.constData(), size_t(kept.size())),
                                         int(questions.size() - 1))
                                .first;
                    }
                    id = q->second;
                }
                piece = idOfPiece.emplace(pieceKey, id).first;
            }
            lineIds.append(piece->second);
            if (piece->second >= 0) latestRight[piece->second] = line.right;
        }
    }

    ReviewSet set;
    QList<bool> taken(questions.size(), false);
    qsizetype end = lineIds.size();
    for (qsizetype r = records.size() - 1; r >= 0; --r) {
        const QList<RecordLine>& lines = records[r].lines;
        const qsizetype begin = end - lines.size();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int id = lineIds[begin + i];
            if (lines[i].right || id < 0 || latestRight[id] || taken[id]) continue;
            taken[id] = true;
            std::optional<QByteArray> answer = banks.answerOf(questions.at(id));
            // An answer row the drill could not convert would stop the drill at its draw.
            if (answer && !convertsAsAnswer(*answer)) answer.reset();
            if (!answer) answer = workOutAnswer(questions.at(id));
            if (!answer) continue;
            set.questions.append(questions.at(id));
            set.answers.append(*answer);
        }
        end = begin;
    }
    return set;
}

ReviewSet buildReviewSet(const QString& baseDir) {
    return buildReviewSet(baseDir, baseDir + QStringLiteral("/job"));
}

ReviewSet buildReviewSet(const QString& baseDir, const QString& recordFolder) {
    QList<RecordContent> records;
    for (const RecordFile& file : listRecordFiles(recordFolder)) {
        if (std::optional<RecordContent> record = readRecord(file.path))
            records.append(std::move(*record));
    }
    if (records.isEmpty()) return {};
    return buildReviewSet(records, ReviewBanks::load(baseDir));
}

}  // namespace numora
