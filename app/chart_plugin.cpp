// The progress chart module's entry: the object Qt's plugin loader gives the window. Built
// into the module file, and linked straight into the tests and benchmarks of the chart.
#include <QtPlugin>

#include "app/chart_module.h"
#include "app/progress_chart.h"

namespace numora {

class ChartPlugin : public QObject, public ChartModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NUMORA_CHART_MODULE_IID)
    Q_INTERFACES(numora::ChartModule)

  public:
    QWidget* newChart(QWidget* parent) override { return new ProgressChart(parent); }

    void setPoints(QWidget* chart, const QList<ChartPoint>& points,
                   const QString& shownPath) override {
        if (auto* progress = qobject_cast<ProgressChart*>(chart))
            progress->setPoints(points, shownPath);
    }
};

}  // namespace numora

#include "chart_plugin.moc"
