/*
 * Declares the view through which TForm1's DrillSession reads and sets the window's controls. The
 * const getters read controls without changing them; the commands and dialog methods act on the
 * window. The view only borrows the form: TForm1 owns it through m_drillView, which it builds
 * before m_session. The form therefore outlives the reference held here.
 */
#pragma once

#include "drill/drill_view.h"

namespace numora {

class TForm1;

// The drill session's view on the main window's controls.
class WindowDrillView : public DrillView {
  public:
    // The constructor only stores the reference and touches no control, so it can run in TForm1's
    // initialiser list before any form is set up.
    explicit WindowDrillView(TForm1& form) : m_form(form) {}

    QString amountText() const override;
    QString rangeText(int row) const override;
    QString answerText() const override;
    bool answerBoxEnabled() const override;
    bool drillRunning() const override;
    QByteArray questionShown() const override;
    const Rows& recordLines() const override;

    void setAmountPresets(const QStringList& presets) override;
    void setAmountText(const QString& text) override;
    void showTrainingScreen() override;
    void setLabel(Label label, const QString& text) override;
    void startDrillOnScreen() override;
    void endDrillOnScreen() override;
    void setAnswerText(const QString& text) override;
    void clearAnswer() override;
    void focusAnswerBox() override;
    void showQuestion(const QByteArray& question) override;
    void appendRecordLine(const QByteArray& line) override;
    void deleteRecordLine(qsizetype index) override;
    void showRecord() override;
    void playSound(const QString& path) override;
    void beep() override;

    void showError(const QString& text) override;
    void showChoiceError(const QString& text) override;
    void showInformation(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmDefaultNo(const QString& text) override;
    void announce(const QString& text, const QString& caption) override;
    QString askText(const QString& caption, const QString& prompt,
                    const QString& defaultText) override;

  private:
    // Every method reaches the controls through this reference.
    TForm1& m_form;
};

}  // namespace numora
