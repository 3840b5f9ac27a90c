#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/tform1.h"
#include "drill/drill_session.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "platform/web_link.h"
#include "test_support.h"

namespace numora::test {

// Scripted dialogs: every dialog shown is recorded, answers come from queues. A hook can
// run "while" a dialog is open (for a clock tick that arrives meanwhile).
class FakeDialogs : public Dialogs {
  public:
    struct Message {
        QString text;
        MsgKind kind;
        int buttons;
        MsgButton defaultButton;
        MsgButton escapeButton;
    };
    struct SystemBox {
        QString text;
        QString caption;
    };
    struct Input {
        QString caption;
        QString prompt;
        QString defaultText;
    };

    QStringList errors;
    QList<Message> messages;
    QList<SystemBox> systemBoxes;
    QList<Input> inputs;
    QList<OpenDialogState> openDialogs;  // the dialog's state as each run found it
    QList<SaveDialogState> saveDialogs;
    QList<PupilDialogState> pupilDialogs;

    std::deque<ModalResult> messageAnswers;           // empty: the escape button's answer
    std::deque<std::optional<QString>> inputAnswers;  // nullopt: Cancel
    std::deque<std::optional<QString>> openAnswers;   // nullopt: Cancel
    std::deque<std::optional<QString>> saveAnswers;   // nullopt: Cancel
    std::deque<PupilDialogResult> pupilAnswers;       // empty: Cancel
    std::function<void()> whileMessageOpen;           // runs once, inside the next messageDlg

    void errorBox(const QString& text) override { errors << text; }
    ModalResult messageDlg(const QString& text, MsgKind kind, int buttons, MsgButton defaultButton,
                           MsgButton escapeButton) override;
    ModalResult systemInfoYesNo(const QString& text, const QString& caption) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    bool openFile(OpenDialogState& state) override;
    bool saveFile(SaveDialogState& state) override;
    PupilDialogResult choosePupil(const PupilDialogState& state) override;
};

// Records what was opened and played; paths listed in failing throw as a missing file does.
class FakeSound : public Sound {
  public:
    QStringList opened;
    int plays = 0;
    int beeps = 0;
    QSet<QString> failing;

    void open(const QString& path) override;
    void play() override { ++plays; }
    void beep() override { ++beeps; }
};

class FakeUrlOpener : public UrlOpener {
  public:
    QList<QUrl> opened;
    bool succeed = true;
    bool open(const QUrl& url) override {
        opened << url;
        return succeed;
    }
};

// A main window over a temporary program folder (with job/, and data/ and sound/ on
// request), the fake dialogs, sound and browser, and program-start state.
class FormTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window; the date is the start-up date for the record name. By default
    // every screen is built at once, as tests want.
    TForm1& makeForm(const QDate& today = QDate(2003, 5, 12),
                     bool hiddenScreensAfterFirstPaint = false);

    // Picks the range and the mode in their lists, types the amount into the custom-amount
    // box and logs in. The clock's interval is made a day long, so it ticks only when a test
    // calls Timer1Timer.
    void logInWithCustomAmount(int range, int mode, const QString& amount);

    // The window's drill session: its state and its generator's state.
    const DrillState& state() const { return form->session().state(); }
    uint32_t randomSeed() const { return form->session().random().seed(); }

    // Writes a bank pair into data/ (rows joined with CR LF).
    void writeBank(const QString& baseName, const QList<QByteArray>& questions,
                   const QList<QByteArray>& answers);
    // Writes four small valid wave files into sound/.
    void writeSounds();

    TempBase base;
    FakeDialogs dialogs;
    FakeSound sound;
    FakeUrlOpener urls;
    int terminations = 0;
    std::unique_ptr<TForm1> form;
};

// A minimal RIFF/WAVE file of silence.
QByteArray tinyWave();

}  // namespace numora::test
