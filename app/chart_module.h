#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "tools/record_figures.h"

class QWidget;

namespace numora {

// What the window asks of the progress chart module. The window includes this header and
// never the chart's own, so the program does not link Qt Charts: the module (and Qt Charts
// and Qt OpenGL behind it) is loaded at the first press of the chart button.
class ChartModule {
  public:
    virtual ~ChartModule() = default;
    // A new, empty chart, a child of parent.
    virtual QWidget* newChart(QWidget* parent) = 0;
    // Replaces what chart (one from newChart) shows; the point that isSameFile(shownPath) is
    // ringed.
    virtual void setPoints(QWidget* chart, const QList<ChartPoint>& points,
                           const QString& shownPath) = 0;
};

// The module's file, beside the program file.
inline const QString kChartModuleFile = QStringLiteral("libnumora_chart.so");

}  // namespace numora

#define NUMORA_CHART_MODULE_IID "example.numora.ChartModule/1"
Q_DECLARE_INTERFACE(numora::ChartModule, NUMORA_CHART_MODULE_IID)
