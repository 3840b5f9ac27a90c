#pragma once

#include <QChartView>
#include <QList>
#include <QString>

#include "tools/record_figures.h"

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace numora {

// The viewer's progress chart: the records of one folder in the order of their dates and
// numbers (record k at x = k, from 1), the percentage right on the left axis and the
// questions per minute on the right. The record on show is ringed on both lines. Resting
// the pointer on a point shows that record's name and figures.
class ProgressChart : public QChartView {
    Q_OBJECT
  public:
    explicit ProgressChart(QWidget* parent = nullptr);

    // Replaces what the chart shows; the point that isSameFile(shownPath) is ringed.
    void setPoints(const QList<ChartPoint>& points, const QString& shownPath);

    const QList<ChartPoint>& points() const { return m_points; }
    QLineSeries* percentSeries() const { return m_percent; }
    QLineSeries* perMinuteSeries() const { return m_perMinute; }
    // The record on show, on each line (empty when it is not among the points).
    QScatterSeries* shownPercent() const { return m_shownPercent; }
    QScatterSeries* shownPerMinute() const { return m_shownPerMinute; }
    QValueAxis* xAxis() const { return m_x; }
    QValueAxis* percentAxis() const { return m_percentAxis; }
    QValueAxis* perMinuteAxis() const { return m_perMinuteAxis; }

    // Where the point of record index (0-based) on a line lies, in the viewport's
    // coordinates.
    QPoint pointPosition(int index, QLineSeries* line) const;
    // The record whose point lies nearest to pos (viewport coordinates) and no further than
    // a few pixels; -1 when there is none.
    int recordAt(const QPoint& pos) const;
    // What resting the pointer on a record's point shows.
    static QString pointText(const ChartPoint& point);

  protected:
    bool viewportEvent(QEvent* event) override;

  private:
    QList<ChartPoint> m_points;
    QLineSeries* m_percent = nullptr;
    QLineSeries* m_perMinute = nullptr;
    QScatterSeries* m_shownPercent = nullptr;
    QScatterSeries* m_shownPerMinute = nullptr;
    QValueAxis* m_x = nullptr;
    QValueAxis* m_percentAxis = nullptr;
    QValueAxis* m_perMinuteAxis = nullptr;
};

}  // namespace numora
