// The record viewer: one button opens a record on the query screen and closes it again;
// beside the record, the progress chart of its folder and the export of the class table.
#include <QFileInfo>

#include "app/chart_module.h"
#include "app/module_loader.h"
#include "app/tform1.h"
#include "drill/drill_session.h"
#include "files/record_stats.h"
#include "files/text_rows.h"
#include "files/viewer_text.h"
#include "platform/app_error.h"
#include "platform/text.h"
#include "widgets/flat_style.h"

namespace numora {

void TForm1::FlatButton7Click() {
    // The viewer is open exactly while its button reads "关      闭".
    if (FlatButton7->text() != u("关      闭")) {
        OpenDialog1.initialDir = m_session->state().BaseDir + QStringLiteral("/job");
        if (!dialogs().openFile(OpenDialog1)) return;
        const QString path = OpenDialog1.fileName;
        FlatMemo2->clear();
        Label8->setText(QFileInfo(path).fileName());
        const QByteArray bytes = readFileBytes(path, kViewerMaxBytes);
        if (bytes.size() > kViewerMaxBytes) throw AppError(u("Text exceeds memo capacity"));
        FlatMemo2->setPlainText(viewerText(bytes));
        FlatPanel2->hide();
        FlatPanel3->show();
        FlatPanel4->hide();
        FlatPanel5->hide();
        FlatButton7->setText(u("关      闭"));
    } else {
        FlatPanel3->hide();
        showRecordText();
        FlatButton7->setText(u("查      询"));
        FlatPanel2->show();
    }
}

// The chart is on show exactly while its button reads "训练过程".
void TForm1::FlatButton18Click() {
    if (FlatButton18->text() == u("训练过程")) {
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
        ProgressChart1 = m_chartModule->newChart(FlatPanel3);
        ProgressChart1->setGeometry(FlatMemo2->geometry());
    }
    m_chartModule->setPoints(ProgressChart1, points, shown);
    FlatMemo2->hide();
    ProgressChart1->show();
    FlatButton18->setText(u("训练过程"));
}

void TForm1::showRecordText() {
    if (ProgressChart1) ProgressChart1->hide();
    FlatMemo2->show();
    FlatButton18->setText(u("成绩曲线"));
}

void TForm1::FlatButton19Click() {
    const QString jobFolder = m_session->state().BaseDir + QStringLiteral("/job");
    SaveDialogState save{u("导出表格"), jobFolder, u("成绩汇总.csv"), u("表格文件（*.csv）|*.csv"),
                         QStringLiteral("csv")};
    if (!dialogs().saveFile(save)) return;
    exportClassTable(jobFolder, save.fileName);
}

}  // namespace numora
