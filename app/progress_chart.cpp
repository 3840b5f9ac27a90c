#include "app/progress_chart.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

#include "base/text.h"
#include "widgets/flat_style.h"

namespace numora {

namespace {

const QColor kPercentColor(0, 128, 0);     // the green of the window's figures
const QColor kPerMinuteColor(0, 60, 116);  // the blue of the buttons' borders
const QColor kShownColor(230, 120, 20);    // the ring around the record on show
const QColor kGridColor(226, 222, 206);    // faint lines on the cream plot area
const QColor kPlotColor(255, 255, 250);
const QColor kLabelColor(64, 64, 64);
constexpr int kPickRadius = 6;  // pixels around a point that count as resting on it
constexpr int kYTicks = 6;      // 0, 20, ... 100 on the left; the right axis shares the lines
// Part of the value axes' span left free below 0 and above the top line, so a point at 0 or
// at the top (100 %, the fastest record) is drawn whole inside the plot, not on its border.
constexpr double kYInset = 0.06;

// Values from 0 to top on the axis, lines every top / (kYTicks - 1), with room at both ends.
void setValueRange(QValueAxis* axis, double top) {
    axis->setRange(-top * kYInset, top * (1 + kYInset));
    axis->setTickAnchor(0);
    axis->setTickInterval(top / (kYTicks - 1));
}

// 1, 2 or 5 times a power of ten, the smallest not below value.
double niceStep(double value) {
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= value * (1 - 1e-9)) return m * power;
    return 10 * power;
}

void styleAxis(QValueAxis* axis, const QColor& labels) {
    axis->setLabelsFont(layoutFont("MS Sans Serif", 11));
    axis->setLabelsColor(labels);
    axis->setTitleFont(layoutFont("宋体", 12));
    axis->setTitleBrush(labels);
    axis->setLinePenColor(flatFrameColor());
    axis->setGridLineColor(kGridColor);
    axis->setMinorGridLineVisible(false);
    axis->setShadesVisible(false);
}

void styleLine(QLineSeries* series, const QColor& color) {
    QPen pen(color);
    pen.setWidthF(1.6);
    series->setPen(pen);
    series->setColor(color);
    series->setPointsVisible(true);
    series->setMarkerSize(3);  // a radius here, where a scatter series takes a diameter
}

void styleRing(QScatterSeries* series) {
    series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    series->setMarkerSize(13);
    series->setBrush(Qt::NoBrush);
    QPen pen(kShownColor);
    pen.setWidthF(2);
    series->setPen(pen);
}

}  // namespace

ProgressChart::ProgressChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("ProgressChart1"));
    setToolTip(u("成绩曲线"));
    setRenderHint(QPainter::Antialiasing);
    // Nothing in it answers keys; Tab goes from the buttons round to the control panel.
    setFocusPolicy(Qt::NoFocus);
    // The same frame and face as the record's text box it stands in for.
    setStyleSheet(QStringLiteral(
        "QGraphicsView { border: 1px solid rgb(160,150,131); background: palette(button); }"));

    QChart* c = new QChart;
    c->setTheme(QChart::ChartThemeLight);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->setBackgroundBrush(palette().color(QPalette::Button));
    c->setBackgroundPen(Qt::NoPen);
    c->setPlotAreaBackgroundBrush(kPlotColor);
    c->setPlotAreaBackgroundPen(QPen(flatFrameColor()));
    c->setPlotAreaBackgroundVisible(true);
    c->setMargins(QMargins(2, 4, 2, 0));
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setTitleFont(layoutFont("宋体", 14));
    c->setTitleBrush(kLabelColor);

    m_percent = new QLineSeries(c);
    m_percent->setName(u("正确率（%）"));
    m_perMinute = new QLineSeries(c);
    m_perMinute->setName(u("每分钟题数"));
    m_shownPercent = new QScatterSeries(c);
    m_shownPercent->setName(u("本次记录"));
    m_shownPerMinute = new QScatterSeries(c);
    m_shownPerMinute->setName(u("本次记录"));
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(m_percent), static_cast<QAbstractSeries*>(m_perMinute),
          static_cast<QAbstractSeries*>(m_shownPercent),
          static_cast<QAbstractSeries*>(m_shownPerMinute)})
        c->addSeries(s);
    // The theme colours a series as it is added; these come after.
    styleLine(m_percent, kPercentColor);
    styleLine(m_perMinute, kPerMinuteColor);
    styleRing(m_shownPercent);
    styleRing(m_shownPerMinute);

    m_x = new QValueAxis(c);
    m_x->setTitleText(u("训练记录（按日期先后）"));
    m_x->setLabelFormat(QStringLiteral("%d"));
    m_x->setTickType(QValueAxis::TicksDynamic);
    m_x->setTickAnchor(1);
    styleAxis(m_x, kLabelColor);
    m_x->setGridLineVisible(false);
    m_percentAxis = new QValueAxis(c);
    m_percentAxis->setTickType(QValueAxis::TicksDynamic);
    setValueRange(m_percentAxis, 100);
    m_percentAxis->setLabelFormat(QStringLiteral("%d"));
    styleAxis(m_percentAxis, kPercentColor);
    m_perMinuteAxis = new QValueAxis(c);
    m_perMinuteAxis->setTickType(QValueAxis::TicksDynamic);
    styleAxis(m_perMinuteAxis, kPerMinuteColor);
    m_perMinuteAxis->setGridLineVisible(false);
    c->addAxis(m_x, Qt::AlignBottom);
    c->addAxis(m_percentAxis, Qt::AlignLeft);
    c->addAxis(m_perMinuteAxis, Qt::AlignRight);
    for (QXYSeries* s :
         {static_cast<QXYSeries*>(m_percent), static_cast<QXYSeries*>(m_shownPercent)}) {
        s->attachAxis(m_x);
        s->attachAxis(m_percentAxis);
    }
    for (QXYSeries* s :
         {static_cast<QXYSeries*>(m_perMinute), static_cast<QXYSeries*>(m_shownPerMinute)}) {
        s->attachAxis(m_x);
        s->attachAxis(m_perMinuteAxis);
    }

    QLegend* legend = c->legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setMarkerShape(QLegend::MarkerShapeFromSeries);
    legend->setFont(layoutFont("宋体", 12));
    legend->setLabelColor(kLabelColor);
    // One legend entry explains both rings.
    for (QLegendMarker* marker : legend->markers(m_shownPerMinute)) marker->setVisible(false);

    setChart(c);
    setPoints({}, QString());
}

void ProgressChart::setPoints(const QList<ChartPoint>& points, const QString& shownPath) {
    m_points = points;
    QList<QPointF> percent, perMinute, shownPercent, shownPerMinute;
    double fastest = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const RecordFigures& f = points[i].figures;
        const double x = double(i + 1);
        const bool shown = !shownPath.isEmpty() && points[i].isSameFile(shownPath);
        // A record with nothing answered has no rate, one with no time no speed: it leaves
        // that line alone rather than pulling it down to 0.
        if (const std::optional<double> p = f.percentRight()) {
            percent << QPointF(x, *p);
            if (shown) shownPercent << QPointF(x, *p);
        }
        if (const std::optional<double> m = f.perMinute()) {
            perMinute << QPointF(x, *m);
            if (shown) shownPerMinute << QPointF(x, *m);
            fastest = std::max(fastest, *m);
        }
    }
    m_percent->replace(percent);
    m_perMinute->replace(perMinute);
    m_shownPercent->replace(shownPercent);
    m_shownPerMinute->replace(shownPerMinute);

    const qsizetype n = std::max<qsizetype>(points.size(), 1);
    m_x->setRange(0.5, double(n) + 0.5);
    // About seven labels at most, on whole record numbers.
    m_x->setTickInterval(std::max(1.0, niceStep(double(n) / 7)));
    // The right axis gets as many lines as the left, so both read off the same grid.
    const double step = fastest > 0 ? niceStep(fastest / (kYTicks - 1)) : 2;
    setValueRange(m_perMinuteAxis, step * (kYTicks - 1));
    m_perMinuteAxis->setLabelFormat(step >= 1     ? QStringLiteral("%d")
                                    : step >= 0.1 ? QStringLiteral("%.1f")
                                                  : QStringLiteral("%.2f"));
    // Records that give neither a rate nor a speed (nothing answered in no time) leave the
    // plot as empty as no records do.
    const bool nothingDrawn = percent.isEmpty() && perMinute.isEmpty();
    chart()->setTitle(nothingDrawn ? u("没有可显示的成绩") : QString());
}

QPoint ProgressChart::pointPosition(int index, QLineSeries* line) const {
    const RecordFigures& f = m_points.at(index).figures;
    const std::optional<double> y = line == m_percent ? f.percentRight() : f.perMinute();
    if (!y) return QPoint(-1, -1);
    const QPointF inChart = chart()->mapToPosition(QPointF(double(index + 1), *y), line);
    return mapFromScene(chart()->mapToScene(inChart));
}

int ProgressChart::recordAt(const QPoint& pos) const {
    int best = -1;
    int bestDistance = kPickRadius * kPickRadius + 1;
    for (int i = 0; i < m_points.size(); ++i) {
        for (QLineSeries* line : {m_percent, m_perMinute}) {
            const QPoint at = pointPosition(i, line);
            if (at == QPoint(-1, -1)) continue;
            const QPoint d = at - pos;
            const int distance = d.x() * d.x() + d.y() * d.y();
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
    }
    return best;
}

QString ProgressChart::pointText(const ChartPoint& point) {
    const RecordFigures& f = point.figures;
    QString counts = u("完成 %1 道，正确 %2 道").arg(f.answered).arg(f.right);
    if (f.answered > 0) counts += u("（%1%）").arg(oneDecimal(f.right, f.answered, 100));
    QString time = u("用时 %1 秒").arg(f.seconds);
    if (f.seconds > 0) time += u("，每分钟 %1 道").arg(oneDecimal(f.answered, f.seconds, 60));
    return point.name + QLatin1Char('\n') + counts + QLatin1Char('\n') + time;
}

bool ProgressChart::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = recordAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), pointText(m_points.at(index)), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QChartView::viewportEvent(event);
}

}  // namespace numora
