// The window's start-up once its controls are set up: the drill session over the program's
// folder, and the hint tracker feeding the status bar.
#include <QDir>
#include <QFileInfo>

#include "app/hint_tracker.h"
#include "app/tform1.h"
#include "drill/drill_session.h"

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
    BaseDir = folderOf(m_services.programFile);
    m_session->start(BaseDir, m_services.today ? m_services.today() : QDate::currentDate());
    hintTracker = new HintTracker(this, [this](const QString& hint) { ShowHint(hint); });
    setUpNetwork();
    setUpPupils();
}

void TForm1::ShowHint(const QString& hint) {
    ui.StatusBar1->setPanelText(hint);
}

}  // namespace numora
