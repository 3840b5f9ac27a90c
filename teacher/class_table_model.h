#pragma once

// The teacher's tables as item models: a class's drills and the questions the class gets
// wrong. Both are replaced whole when the server's answer arrives; a sort proxy over them sorts
// by the values under kSortRole (numbers as numbers, times as times).

#include <QAbstractTableModel>
#include <QList>

#include "net/class_table_csv.h"
#include "net/server_calls.h"
#include "tools/record_figures.h"

namespace numora::teacher {

constexpr int kSortRole = Qt::UserRole + 1;

class ClassTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        Pupil,
        Started,
        Range,
        Mode,
        Amount,
        Answered,
        Correct,
        Percent,
        Seconds,
        PerMinute,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QString& className, const QList<net::ClassTableRow>& rows);
    void clear();

    QString className() const { return m_className; }
    const QList<net::ClassTableRow>& rows() const { return m_rows; }
    const net::NamedDrill& drill(int row) const { return m_drills[row]; }
    const QList<net::NamedDrill>& drills() const { return m_drills; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QString m_className;
    QList<net::ClassTableRow> m_rows;  // as the server gave them, for the export
    QList<net::NamedDrill> m_drills;   // by pupil, then start
};

class WrongQuestionsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Rank, Question, Wrong, Answered, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setQuestions(const QString& className, const QList<net::WrongQuestion>& questions);
    void clear();
    QString className() const { return m_className; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QString m_className;
    QList<net::WrongQuestion> m_questions;  // most pupils wrong first
};

// A path that stands for a drill of the table in a progress chart (no such file exists).
QString drillChartPath(const net::NamedDrill& drill);

// The pupil's drills of the table as the points of the viewer's progress chart, in the order
// of their dates and numbers.
QList<ChartPoint> pupilChartPoints(const QList<net::NamedDrill>& drills, const QString& pupil);

}  // namespace numora::teacher
