// The drill clock, the ending of a drill and the exit and end buttons.
#include "app/tform1.h"
#include "drill/drill_state.h"
#include "files/training_record.h"
#include "platform/convert.h"
#include "platform/text.h"
#include "widgets/flat_style.h"

namespace numora {

void TForm1::Timer1Timer() {
    // A tick that was already on its way when the drill ended does nothing.
    if (m_recordFinished) return;
    DrillState& s = drillState();
    if (s.ModeIndex == 0) {
        ++s.TimedElapsed;
        Label16->setText(formatNumber(strToInt(FlatComboBox3->currentText()) - s.TimedElapsed) +
                         u("秒"));
        if (strToInt(FlatComboBox3->currentText()) == s.TimedElapsed) endDrillByClock();
    } else {
        ++s.CountElapsed;
        Label17->setText(formatNumber(s.CountElapsed) + u("秒"));
        if (strToInt(FlatComboBox3->currentText()) == s.CountDone) endDrillByClock();
    }
}

void TForm1::endDrillByClock() {
    finishRecord();
    // The drill ends on screen before the save, so a failed save cannot leave the pupil in
    // a running drill that appends lines after the summary.
    endDrillOnScreen();
    saveRecord();
    dialogs().systemInfoYesNo(u("训练结束！"), u("提示!"));
}

void TForm1::finishRecord() {
    if (m_recordFinished) return;
    m_recordFinished = true;
    // Only the start line is removed: when the start press wrote none, the first line is a
    // real answer's and stays.
    if (!FlatMemo1->lines().isEmpty() && isStartLine(FlatMemo1->lines().first()))
        FlatMemo1->deleteLine(0);
    FlatMemo1->show();
    const DrillState& s = drillState();
    const QString amount = FlatComboBox3->currentText();
    const Rows summary = s.ModeIndex == 0 ? timedSummary(amount, s.TimedDone, s.TimedCorrect)
                                          : countSummary(amount, s.CountElapsed, s.CountCorrect);
    for (const QByteArray& line : summary) FlatMemo1->appendLine(line);
}

void TForm1::endDrillOnScreen() {
    FlatEdit2->hide();
    Timer1.stop();
    FlatButton4->setEnabled(true);
}

void TForm1::saveRecord() {
    if (m_recordSaved) return;
    DrillState& s = drillState();
    // A record that another run wrote since start-up is never replaced.
    s.RecordPath = saveRecordFile(s.RecordPath, FlatMemo1->lines());
    m_recordSaved = true;
}

void TForm1::FlatButton2Click() {
    const bool running =
        !(FlatButton3->isEnabled() || FlatPanel1->isVisible() || !Timer1.isActive());
    if (!running) {
        // A finished record whose save failed is tried once more; the program ends only
        // when it is on disk, so the record on screen is never dropped silently.
        if (m_recordFinished) saveRecord();
        m_services.terminate();
        return;
    }
    const ModalResult answer = dialogs().messageDlg(u("训练还没有结束，真得要退出吗？"),
                                                    MsgKind::Warning, mbYes | mbNo, mbYes, mbNo);
    if (answer != ModalResult::Yes) return;
    // The clock may have ended the drill while the question was open; the ending then
    // already finished the record and it is not finished a second time.
    finishRecord();
    endDrillOnScreen();
    saveRecord();
    m_services.terminate();
}

}  // namespace numora
