#pragma once

// A pupil's progress chart from the class table, in the viewer's chart. The only file of the
// console that knows where the chart comes from.

#include <QList>
#include <QString>

#include "tools/record_figures.h"

class QWidget;

namespace numora::teacher {

// Opens a window with the chart of the points (the point whose path is shownPath ringed),
// captioned with the pupil's name; it deletes itself when closed.
QWidget* showPupilChart(const QString& pupil, const QList<ChartPoint>& points,
                        const QString& shownPath, QWidget* parent);

}  // namespace numora::teacher
