// The record viewer: one button opens a record on the query screen and closes it again;
// beside the record, the progress chart of its folder and the export of the class table.
#include <QFileInfo>

#include "app/chart_module.h"
#include "app/module_loader.h"
#include "app/tform1.h"
#include "base/app_error.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "drill/pupils.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "files/viewer_text.h"
#include "tools/record_figures.h"
#include "tools/record_viewer.h"
#include "widgets/flat_style.h"

namespace numora {

void TForm1::FlatButton7Click() {
    if (!m_recordViewer.isOpen()) {
        OpenDialog1.initialDir = viewerStartFolder(BaseDir, m_pupils.pupil());
        if (!dialogs().openFile(OpenDialog1)) return;
        const QString path = OpenDialog1.fileName;
        query.FlatMemo2->clear();
        query.Label8->setText(QFileInfo(path).fileName());
        query.FlatMemo2->setPlainText(m_recordViewer.open(path));
        ui.FlatPanel2->hide();
        ui.FlatPanel3->show();
        ui.FlatPanel4->hide();
        ui.FlatPanel5->hide();
        controls.FlatButton7->setText(u("关      闭"));
    } else {
        m_recordViewer.close();
        ui.FlatPanel3->hide();
        showRecordText();
        controls.FlatButton7->setText(u("查      询"));
        ui.FlatPanel2->show();
    }
}

// The chart is on show exactly while its button reads "训练过程".
void TForm1::FlatButton18Click() {
    if (query.FlatButton18->text() == u("训练过程")) {
        showRecordText();
        return;
    }
    // Read afresh at every press: records may have been added to the folder meanwhile.
    const QString shown = OpenDialog1.fileName;
    const QList<ChartPoint> points = chartPoints(QFileInfo(shown).path());
    if (!ProgressChart1) {
        // Loaded here, not at start: most runs never show the chart.
        m_chartModule = &loadModule<ChartModule>(QFileInfo(m_services.programFile).absolutePath(),
                                                 kChartModuleFile);
        ProgressChart1 = m_chartModule->newChart(ui.FlatPanel3);
        ProgressChart1->setGeometry(query.FlatMemo2->geometry());
    }
    m_chartModule->setPoints(ProgressChart1, points, shown);
    query.FlatMemo2->hide();
    ProgressChart1->show();
    query.FlatButton18->setText(u("训练过程"));
}

void TForm1::showRecordText() {
    if (ProgressChart1) ProgressChart1->hide();
    query.FlatMemo2->show();
    query.FlatButton18->setText(u("成绩曲线"));
}

void TForm1::FlatButton19Click() {
    SaveDialogState save{u("导出表格"), RecordViewer::exportFolder(), u("成绩汇总.csv"),
                         u("表格文件（*.csv）|*.csv"), QStringLiteral("csv")};
    if (!dialogs().saveFile(save)) return;
    exportClassTable(RecordViewer::recordFolder(BaseDir), save.fileName);
}

}  // namespace numora
