/*
 * Implements the drill session's view on the main window. Each query reads a control of TForm1's
 * control panel or training screen, and each command sets one. Message and input boxes go through
 * the window's dialogs, and sound through its MediaPlayer1. The training-screen controls it uses
 * are null until the form's ensureHiddenScreens has run.
 */
#include "app/window_drill_view.h"

#include "app/status_bar.h"
#include "app/tform1.h"
#include "platform/sound.h"
#include "widgets/flat_style.h"

namespace numora {

QString WindowDrillView::amountText() const {
    return m_form.controls.FlatComboBox3->currentText();
}

QString WindowDrillView::rangeText(int row) const {
    // Reads the list item at row, not the edit text; a row outside the list gives an empty string.
    return m_form.controls.FlatComboBox1->itemText(row);
}

QString WindowDrillView::answerText() const {
    return m_form.training.FlatEdit2->text();
}

bool WindowDrillView::answerBoxEnabled() const {
    return m_form.training.FlatEdit2->isEnabled();
}

bool WindowDrillView::drillRunning() const {
    // A drill counts as running only when the start button is disabled, the control panel is
    // hidden and the clock is ticking; if any one fails, it is not running.
    return !(m_form.training.FlatButton3->isEnabled() || m_form.ui.FlatPanel1->isVisible() ||
             !m_form.Timer1.isActive());
}

QByteArray WindowDrillView::questionShown() const {
    return m_form.training.Label4->bytes();
}

const Rows& WindowDrillView::recordLines() const {
    return m_form.training.FlatMemo1->lines();
}

void WindowDrillView::setAmountPresets(const QStringList& presets) {
    // The current amount text stays, and no preset row is left selected.
    replaceComboItems(m_form.controls.FlatComboBox3, presets);
}

void WindowDrillView::setAmountText(const QString& text) {
    m_form.controls.FlatComboBox3->setEditText(text);
}

void WindowDrillView::showTrainingScreen() {
    // No other pupil once a drill is under way.
    m_form.ui.StatusBar1->pupilLink()->setEnabled(false);
    // Only the training panel stays visible; the control panel and the four other screens are
    // hidden, and focus goes to the start button.
    m_form.ui.Panel1->show();
    m_form.ui.FlatPanel1->hide();
    m_form.ui.FlatPanel2->hide();
    m_form.ui.FlatPanel3->hide();
    m_form.ui.FlatPanel4->hide();
    m_form.ui.FlatPanel5->hide();
    m_form.training.FlatButton3->setFocus();
}

void WindowDrillView::setLabel(Label label, const QString& text) {
    QLabel* target = nullptr;
    // Each Label value names one training-screen label, from Label6 to Label18.
    switch (label) {
        case Label::Heading:
            target = m_form.training.Label6;
            break;
        case Label::ModeLine:
            target = m_form.training.Label7;
            break;
        case Label::AmountCaption:
            target = m_form.training.Label11;
            break;
        case Label::RemainingCaption:
            target = m_form.training.Label12;
            break;
        case Label::ProgressCaption:
            target = m_form.training.Label13;
            break;
        case Label::CorrectCaption:
            target = m_form.training.Label14;
            break;
        case Label::AmountValue:
            target = m_form.training.Label15;
            break;
        case Label::RemainingValue:
            target = m_form.training.Label16;
            break;
        case Label::ProgressValue:
            target = m_form.training.Label17;
            break;
        case Label::CorrectValue:
            target = m_form.training.Label18;
            break;
    }
    target->setText(text);
}

void WindowDrillView::startDrillOnScreen() {
    // The answer box is enabled before it takes focus, since a disabled widget cannot take focus.
    m_form.training.FlatEdit2->setEnabled(true);
    m_form.Timer1.start();
    m_form.training.FlatEdit2->setFocus();
    // Disabling the start button is one of the three conditions drillRunning checks.
    m_form.training.FlatButton3->setEnabled(false);
}

void WindowDrillView::endDrillOnScreen() {
    // Hiding the answer box and stopping the clock end the drill; FlatButton4, which runs
    // FlatButton2Click, becomes usable.
    m_form.training.FlatEdit2->hide();
    m_form.Timer1.stop();
    m_form.training.FlatButton4->setEnabled(true);
}

void WindowDrillView::setAnswerText(const QString& text) {
    m_form.training.FlatEdit2->setText(text);
}

void WindowDrillView::clearAnswer() {
    m_form.training.FlatEdit2->clear();
    // Focus returns to the emptied box for the next answer.
    m_form.training.FlatEdit2->setFocus();
}

void WindowDrillView::focusAnswerBox() {
    m_form.training.FlatEdit2->setFocus();
}

void WindowDrillView::showQuestion(const QByteArray& question) {
    m_form.training.Label4->setBytes(question);
}

void WindowDrillView::appendRecordLine(const QByteArray& line) {
    m_form.training.FlatMemo1->appendLine(line);
}

void WindowDrillView::deleteRecordLine(qsizetype index) {
    m_form.training.FlatMemo1->deleteLine(index);
}

void WindowDrillView::showRecord() {
    m_form.training.FlatMemo1->show();
}

void WindowDrillView::playSound(const QString& path) {
    // The file is opened before play is called on it.
    m_form.MediaPlayer1->open(path);
    m_form.MediaPlayer1->play();
}

void WindowDrillView::beep() {
    m_form.MediaPlayer1->beep();
}

void WindowDrillView::showError(const QString& text) {
    // Plain errors use errorBox, while showChoiceError uses messageDlg with the error kind.
    m_form.dialogs().errorBox(text);
}

void WindowDrillView::showChoiceError(const QString& text) {
    m_form.dialogs().messageDlg(text, MsgKind::Error, mbOK, mbOK, mbOK);
}

void WindowDrillView::showInformation(const QString& text) {
    m_form.dialogs().messageDlg(text, MsgKind::Information, mbOK, mbOK, mbOK);
}

bool WindowDrillView::confirm(const QString& text) {
    // Differs from confirmDefaultNo only in passing mbYes rather than mbNo as the fourth argument;
    // true only for a Yes result.
    return m_form.dialogs().messageDlg(text, MsgKind::Warning, mbYes | mbNo, mbYes, mbNo) ==
           ModalResult::Yes;
}

bool WindowDrillView::confirmDefaultNo(const QString& text) {
    return m_form.dialogs().messageDlg(text, MsgKind::Warning, mbYes | mbNo, mbNo, mbNo) ==
           ModalResult::Yes;
}

void WindowDrillView::announce(const QString& text, const QString& caption) {
    // The result of systemInfoYesNo is not used.
    m_form.dialogs().systemInfoYesNo(text, caption);
}

QString WindowDrillView::askText(const QString& caption, const QString& prompt,
                                 const QString& defaultText) {
    return m_form.dialogs().inputBox(caption, prompt, defaultText);
}

}  // namespace numora
