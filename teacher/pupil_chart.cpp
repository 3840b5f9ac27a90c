/*
 * Builds a non-modal dialog around a ProgressChart for one pupil, shows it and returns at once;
 * the parent owns it until closing deletes it through WA_DeleteOnClose, so callers must not keep
 * the pointer past that.
 */
#include "teacher/pupil_chart.h"

#include <QDialog>
#include <QVBoxLayout>

#include "app/progress_chart.h"

namespace numora::teacher {

QWidget* showPupilChart(const QString& pupil, const QList<ChartPoint>& points,
                        const QString& shownPath, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString::fromUtf8("成绩曲线 - %1").arg(pupil));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* chart = new ProgressChart(dialog);
    chart->setPoints(points, shownPath);
    layout->addWidget(chart);
    dialog->resize(640, 400);
    dialog->show();
    return dialog;
}

}  // namespace numora::teacher
