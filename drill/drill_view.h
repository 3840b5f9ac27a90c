#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "files/rows.h"

namespace numora {

// What the drill session needs from the window. Every read goes to the control itself, so
// state that only a control holds (the amount box's text, whether the answer box is enabled,
// whether the clock runs) is never mirrored in the session.
class DrillView {
  public:
    // The labels of the training screen that the drill writes.
    enum class Label {
        Heading,           // "您正在进行的是  ..."
        ModeLine,          // mode and amount
        AmountCaption,     // "规定时间：" / "规定题数："
        RemainingCaption,  // "剩余时间：" / "剩余题数："
        ProgressCaption,   // "完成题数：" / "使用时间："
        CorrectCaption,    // "正确题数："
        AmountValue,
        RemainingValue,
        ProgressValue,
        CorrectValue,
    };

    virtual ~DrillView() = default;

    virtual QString amountText() const = 0;
    virtual QString rangeText(int row) const = 0;
    virtual QString answerText() const = 0;
    virtual bool answerBoxEnabled() const = 0;
    // A drill runs while the start button is disabled, the control panel hidden and the
    // clock running.
    virtual bool drillRunning() const = 0;
    virtual QByteArray questionShown() const = 0;
    virtual const Rows& recordLines() const = 0;

    // Replaces the amount box's list; its text stays.
    virtual void setAmountPresets(const QStringList& presets) = 0;
    virtual void setAmountText(const QString& text) = 0;
    virtual void showTrainingScreen() = 0;
    virtual void setLabel(Label label, const QString& text) = 0;
    // Enables and focuses the answer box, starts the clock and disables the start button.
    virtual void startDrillOnScreen() = 0;
    // Hides the answer box, stops the clock and enables the end button.
    virtual void endDrillOnScreen() = 0;
    virtual void setAnswerText(const QString& text) = 0;
    virtual void clearAnswer() = 0;  // empties the answer box and gives it the focus
    virtual void focusAnswerBox() = 0;
    virtual void showQuestion(const QByteArray& question) = 0;
    virtual void appendRecordLine(const QByteArray& line) = 0;
    virtual void deleteRecordLine(qsizetype index) = 0;
    virtual void showRecord() = 0;
    // Opens and plays a wave file; throws AppError when the file cannot be opened.
    virtual void playSound(const QString& path) = 0;
    virtual void beep() = 0;

    // The default error box; the text arrives with the "." rule applied.
    virtual void showError(const QString& text) = 0;
    // An error message dialog with one OK button.
    virtual void showChoiceError(const QString& text) = 0;
    // An information message dialog with one OK button.
    virtual void showInformation(const QString& text) = 0;
    // A warning with Yes and No, Yes the default; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // A warning with Yes and No, No the default: for a question whose Yes loses data.
    virtual bool confirmDefaultNo(const QString& text) = 0;
    // The system message box that closes a drill (Yes and No, its answer ignored).
    virtual void announce(const QString& text, const QString& caption) = 0;
    // The input box; Cancel yields the default text.
    virtual QString askText(const QString& caption, const QString& prompt,
                            const QString& defaultText) = 0;
};

}  // namespace numora
