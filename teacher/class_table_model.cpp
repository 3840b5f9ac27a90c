/*
 * Turns a class's drill rows and its most-missed questions, as the server sends them, into two Qt
 * table models, and turns one pupil's drills into points for the progress chart. setRows and
 * setQuestions replace a model's whole content inside one reset. data gives display text, and
 * under kSortRole it gives raw values a sort proxy can compare: date-times, ratios, and -1 for a
 * ratio with no denominator. ClassTableModel shows m_drills, which namedDrills derives from the
 * rows. pupilChartPoints reads that same drill list and takes each point's path from
 * drillChartPath.
 */
#include "teacher/class_table_model.h"

#include <QLocale>

namespace numora::teacher {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString modeText(net::DrillMode mode) {
    return mode == net::DrillMode::Timed ? text("定时") : text("定量");
}

}  // namespace

// The drill list is derived inside the reset, so a view never sees m_rows and m_drills from
// different answers.
void ClassTableModel::setRows(const QString& className, const QList<net::ClassTableRow>& rows) {
    beginResetModel();
    m_className = className;
    m_rows = rows;
    m_drills = net::namedDrills(rows);
    endResetModel();
}

// Goes through setRows, so clearing is one reset that empties the class name, the rows and the
// drills together.
void ClassTableModel::clear() {
    setRows(QString(), {});
}

int ClassTableModel::rowCount(const QModelIndex& parent) const {
    // Counts m_drills rather than m_rows, because every row and column lookup in data indexes the
    // drill list.
    return parent.isValid() ? 0 : int(m_drills.size());
}

int ClassTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ClassTableModel::data(const QModelIndex& index, int role) const {
    // A row past the drill list gives an empty value for every role.
    if (!index.isValid() || index.row() >= m_drills.size()) return {};
    const net::ClassTableRow& r = m_drills[index.row()].row;
    // Columns up to Mode (Pupil, Started, Range, Mode) hold text and align left. The figures after
    // them align right.
    if (role == Qt::TextAlignmentRole)
        return index.column() <= Mode ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    // Every column gives the same value for both roles except Started, Percent and PerMinute. So
    // Mode sorts by its text.
    const bool sort = role == kSortRole;
    switch (index.column()) {
        case Pupil:
            return r.pupil;
        case Started:
            // The sort value is the QDateTime itself, so times order correctly. The text is local
            // time to the minute.
            if (sort) return r.startedAt;
            return r.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        case Range:
            return r.rangeTitle;
        case Mode:
            return modeText(r.mode);
        case Amount:
            return r.amount;
        case Answered:
            return r.answered;
        case Correct:
            return r.correct;
        case Percent:
            // Nothing answered sorts below every rate.
            if (r.answered == 0) return sort ? QVariant(-1.0) : QVariant(QString());
            // Sorts by the plain ratio, while the text comes from oneDecimal with a scale of 100.
            // For example, 7 of 8 correct sorts as 0.875.
            if (sort) return double(r.correct) / r.answered;
            return oneDecimal(r.correct, r.answered, 100);
        case Seconds:
            return r.seconds;
        case PerMinute:
            // Works like Percent: a zero time gives blank text and sorts at -1. For example, 30
            // answered in 90 seconds sorts as 0.333, and its text comes from oneDecimal(30, 90,
            // 60).
            if (r.seconds == 0) return sort ? QVariant(-1.0) : QVariant(QString());
            if (sort) return double(r.answered) / r.seconds;
            return oneDecimal(r.answered, r.seconds, 60);
        default:
            return {};
    }
}

QVariant ClassTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles are in the order of the Column enum, so a new column needs its title at the same
    // place. Sections outside the table give an empty value.
    static const char* const headers[ColumnCount] = {
        "姓名",     "开始时间", "训练范围", "方式",       "训练量",
        "完成题数", "正确题数", "正确率",   "用时（秒）", "每分钟题数"};
    return section >= 0 && section < ColumnCount ? text(headers[section]) : QVariant();
}

void WrongQuestionsModel::setQuestions(const QString& className,
                                       const QList<net::WrongQuestion>& questions) {
    beginResetModel();
    m_className = className;
    m_questions = questions;
    endResetModel();
}

void WrongQuestionsModel::clear() {
    setQuestions(QString(), {});
}

int WrongQuestionsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : int(m_questions.size());
}

int WrongQuestionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WrongQuestionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_questions.size()) return {};
    // Left-aligns only the question text; rank and counts align right.
    const net::WrongQuestion& q = m_questions[index.row()];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Question ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    switch (index.column()) {
        // The walk back assumes m_questions is ordered by wrong count. With counts 5, 3, 3, 1, row
        // 2 steps back to row 1 and shows 2, and row 3 shows 4. The rank comes from the source
        // row, so a sort proxy does not renumber it.
        case Rank: {
            // Pupils wrong the same number of times share a place: 1, 2, 2, 4.
            int rank = index.row();
            while (rank > 0 && m_questions[rank - 1].wrong == q.wrong) --rank;
            return rank + 1;
        }
        case Question:
            return q.question;
        case Wrong:
            return q.wrong;
        case Answered:
            return q.answered;
        default:
            return {};
    }
}

QVariant WrongQuestionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const headers[ColumnCount] = {"名次", "题目", "答错人数", "答过人数"};
    return section >= 0 && section < ColumnCount ? text(headers[section]) : QVariant();
}

// Gives a path of the form /numora-server/class/pupil/record.xl, built from the drill's class,
// pupil and record name.
QString drillChartPath(const net::NamedDrill& drill) {
    // Under a folder that cannot exist on a pupil's computer, so it never names a real record.
    return QStringLiteral("/numora-server/") + drill.row.className + QLatin1Char('/') +
           drill.row.pupil + QLatin1Char('/') + drill.recordName + QStringLiteral(".xl");
}

QList<ChartPoint> pupilChartPoints(const QList<net::NamedDrill>& drills, const QString& pupil) {
    QList<ChartPoint> points;
    for (const net::NamedDrill& d : drills) {
        // Keeps a drill only when its pupil name matches exactly.
        if (d.row.pupil != pupil) continue;
        ChartPoint p;
        p.path = drillChartPath(d);
        p.name = d.recordName;
        p.date = d.date;
        p.number = d.number;
        // Every mode other than Timed maps to FixedCount, and the amount is carried as text.
        p.figures.mode =
            d.row.mode == net::DrillMode::Timed ? RecordMode::Timed : RecordMode::FixedCount;
        p.figures.amountText = QString::number(d.row.amount);
        p.figures.answered = d.row.answered;
        p.figures.right = d.row.correct;
        p.figures.seconds = d.row.seconds;
        points.append(p);
    }
    // namedDrills gives each pupil's drills by start, which is the order of dates and numbers.
    return points;
}

}  // namespace numora::teacher
