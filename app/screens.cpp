// Start-up, the hint panel and the info and web-link handlers of the main window.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/hint_tracker.h"
#include "app/status_bar.h"
#include "app/tform1.h"
#include "drill/drill_session.h"
#include "platform/web_link.h"
#include "widgets/flat_style.h"

namespace numora {

namespace {

// The folder of the program file without a trailing separator (the root keeps its "/").
QString folderOf(const QString& programFile) {
    QString dir = QFileInfo(programFile).absolutePath();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

}  // namespace

void TForm1::FormCreate() {
    m_session->start(folderOf(m_services.programFile),
                     m_services.today ? m_services.today() : QDate::currentDate());
    hintTracker = new HintTracker(this, [this](const QString& hint) { ShowHint(hint); });
    setUpPupils();
}

void TForm1::ShowHint(const QString& hint) {
    StatusBar1->setPanelText(hint);
}

void TForm1::XP_Button1Click() {
    FlatPanel2->hide();
    FlatPanel3->hide();
    FlatPanel4->hide();
    FlatPanel5->show();
}

void TForm1::XP_Url1Press() {
    // The link is already marked as used by its press; a failure only reports.
    openWebAddress(*m_services.urls, updateUrl());
}

}  // namespace numora
