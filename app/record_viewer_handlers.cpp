// The record viewer: one button opens a record on the query screen and closes it again.
#include <QFileInfo>

#include "app/tform1.h"
#include "drill/drill_session.h"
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
        FlatButton7->setText(u("查      询"));
        FlatPanel2->show();
    }
}

}  // namespace numora
