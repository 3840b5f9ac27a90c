#include "ui_support.h"

#include "base/app_error.h"
#include "drill/drill_state.h"
#include "files/rows.h"
#include "widgets/flat_style.h"

namespace numora::test {

ModalResult FakeDialogs::messageDlg(const QString& text, MsgKind kind, int buttons,
                                    MsgButton defaultButton, MsgButton escapeButton) {
    // The message is recorded before the hook runs, so the hook can see it in messages.
    messages << Message{text, kind, buttons, defaultButton, escapeButton};
    if (whileMessageOpen) {
        // The hook is moved out and cleared before it is called, so it runs once and may install a
        // new hook or raise another message without running itself again.
        auto hook = std::move(whileMessageOpen);
        whileMessageOpen = nullptr;
        hook();
    }
    if (messageAnswers.empty()) {
        // With nothing queued, the answer mirrors the escape button: mbNo gives ModalResult::No.
        switch (escapeButton) {
            case mbYes:
                return ModalResult::Yes;
            case mbNo:
                return ModalResult::No;
            case mbOK:
                return ModalResult::OK;
            case mbCancel:
                return ModalResult::Cancel;
        }
        // Any other escape button gives None.
        return ModalResult::None;
    }
    const ModalResult answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

ModalResult FakeDialogs::systemInfoYesNo(const QString& text, const QString& caption) {
    systemBoxes << SystemBox{text, caption};
    return ModalResult::Yes;
}

QString FakeDialogs::inputBox(const QString& caption, const QString& prompt,
                              const QString& defaultText) {
    inputs << Input{caption, prompt, defaultText};
    std::optional<QString> answer;
    if (!inputAnswers.empty()) {
        answer = inputAnswers.front();
        inputAnswers.pop_front();
    }
    // With no answer queued, or a nullopt queued, the default text comes back.
    return answer ? *answer : defaultText;
}

bool FakeDialogs::openFile(OpenDialogState& state) {
    // Recorded before fileName is set, so the list holds the state as the dialog found it.
    openDialogs << state;
    std::optional<QString> answer;
    if (!openAnswers.empty()) {
        answer = openAnswers.front();
        openAnswers.pop_front();
    }
    // Without an answer, state stays untouched, and false means Cancel.
    if (!answer) return false;
    state.fileName = *answer;
    return true;
}

bool FakeDialogs::saveFile(SaveDialogState& state) {
    saveDialogs << state;
    std::optional<QString> answer;
    if (!saveAnswers.empty()) {
        answer = saveAnswers.front();
        saveAnswers.pop_front();
    }
    if (!answer) return false;
    state.fileName = *answer;
    return true;
}

PupilDialogResult FakeDialogs::choosePupil(const PupilDialogState& state) {
    pupilDialogs << state;
    if (pupilAnswers.empty()) return {};
    const PupilDialogResult answer = pupilAnswers.front();
    pupilAnswers.pop_front();
    return answer;
}

void FakeSound::open(const QString& path) {
    opened << path;
    // The path is recorded even when it then throws.
    if (failing.contains(path))
        throw AppError(soundOpenError(path, QStringLiteral("the file does not exist")));
}

void FormTest::SetUp() {
    base.mkdir(QStringLiteral("job"));
}

void FormTest::TearDown() {
    // Destroys the window while the fakes it was given pointers to still exist.
    form.reset();
}

TForm1& FormTest::makeForm(const QDate& today, bool hiddenScreensAfterFirstPaint) {
    TForm1Services services;
    services.dialogs = &dialogs;
    services.sound = &sound;
    services.urls = &urls;
    services.programFile = base.file(QStringLiteral("Train"));
    services.today = [today] { return today; };
    // Terminations are counted instead of ending the process.
    services.terminate = [this] { ++terminations; };
    services.buildHiddenScreensAfterFirstPaint = hiddenScreensAfterFirstPaint;
    form = std::make_unique<TForm1>(services);
    return *form;
}

void FormTest::logInWithCustomAmount(int range, int mode, const QString& amount) {
    form->Timer1.setInterval(24 * 3600 * 1000);
    form->controls.FlatComboBox1->setCurrentIndex(range);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the form's
    // handler is reached by emitting the signal directly.
    emit form->controls.FlatComboBox1->activated(range);
    form->controls.FlatComboBox2->setCurrentIndex(mode);
    emit form->controls.FlatComboBox2->activated(mode);
    // The custom-amount button's input box takes this answer.
    dialogs.inputAnswers.push_back(amount);
    form->controls.FlatButton6->click();
    form->controls.FlatButton1->click();
    ASSERT_TRUE(dialogs.messages.isEmpty());
}

void FormTest::writeBank(const QString& baseName, const QList<QByteArray>& questions,
                         const QList<QByteArray>& answers) {
    base.write(QStringLiteral("data/") + baseName + QStringLiteral(".tm"), joinRows(questions));
    base.write(QStringLiteral("data/") + baseName + QStringLiteral(".da"), joinRows(answers));
}

QByteArray tinyWave() {
    // A little-endian RIFF header for 16-bit mono PCM at 8000 Hz: byte rate 8000×2 = 16000 and
    // block align 2, followed by 100 zero samples (200 bytes).
    QByteArray w("RIFF");
    const auto le32 = [&w](quint32 v) {
        for (int i = 0; i < 4; ++i) w.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [&w](quint16 v) {
        w.append(char(v & 0xff));
        w.append(char(v >> 8));
    };
    const quint32 samples = 100;
    // The RIFF size counts everything after this field: 36 header bytes plus 200 data bytes.
    le32(36 + samples * 2);
    w.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    w.append("data");
    le32(samples * 2);
    w.append(QByteArray(samples * 2, '\0'));
    return w;
}

void FormTest::writeSounds() {
    for (const char* name : {"z0", "z1", "c0", "c1"})
        base.write(QStringLiteral("sound/%1.wav").arg(QLatin1String(name)), tinyWave());
}

}  // namespace numora::test
