// The answer step: judge the typed answer, sound, record line, counters, next question.
#include "app/tform1.h"
#include "drill/drill_state.h"
#include "files/training_record.h"
#include "platform/app_error.h"
#include "platform/convert.h"
#include "platform/gbk.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "widgets/flat_style.h"

namespace numora {

namespace {

// Typed into the empty answer box by the start press; it can never equal the expected
// answer 0 that holds before the first question, so the start press is judged wrong.
const char* const kSentinelAnswer = "999999999999";

bool isLatinLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

void TForm1::FlatEdit2KeyDown(int key) {
    if (key == 13) FlatButton5->click();
}

void TForm1::FlatEdit2KeyPress(QChar& key) {
    if (isLatinLetter(key)) {
        key = QChar();
        MediaPlayer1->beep();
    }
}

void TForm1::FlatButton5Click() {
    DrillState& s = drillState();
    const bool timed = s.ModeIndex == 0;

    // 1. Amount used up?
    if (timed) {
        if (strToInt(FlatComboBox3->currentText()) == s.TimedElapsed) return;
    } else {
        if (strToInt(FlatComboBox3->currentText()) == s.CountDone) return;
    }

    // 2. An empty box is ignored during the drill; while it is still disabled this is the
    // start press.
    if (FlatEdit2->text().isEmpty()) {
        if (FlatEdit2->isEnabled()) return;
        FlatEdit2->setEnabled(true);
        Timer1.start();
        FlatEdit2->setFocus();
        FlatButton3->setEnabled(false);
        FlatEdit2->setText(QString::fromLatin1(kSentinelAnswer));
    }

    // 3.
    s.GivenAnswer = strToFloat(FlatEdit2->text());

    // 4. Count the answer.
    int answerNumber;
    if (timed) {
        answerNumber = ++s.TimedDone;
        Label17->setText(formatNumber(s.TimedDone) + u("道"));
    } else {
        answerNumber = ++s.CountDone;
        Label16->setText(formatNumber(strToInt(FlatComboBox3->currentText()) - s.CountDone) +
                         u("道"));
    }

    // 5. The comparison is numeric and exact: 7, 7.0, 07 and +7 all match 7.
    const bool right = s.GivenAnswer == s.ExpectedAnswer;

    // 6. Sound. A sound that cannot be opened is reported once per file, after the step,
    // and does not stop the step: the answer is recorded and the next question drawn.
    const QString soundPath = s.BaseDir +
                              (right ? QStringLiteral("/sound/z") : QStringLiteral("/sound/c")) +
                              QString::number(Random(2)) + QStringLiteral(".wav");
    QString soundError;
    try {
        MediaPlayer1->open(soundPath);
        MediaPlayer1->play();
    } catch (const AppError& e) {
        if (!m_reportedSounds.contains(soundPath)) soundError = e.message();
    }

    const auto reportSoundError = [&] {
        if (soundError.isEmpty()) return;
        m_reportedSounds.insert(soundPath);
        dialogs().errorBox(errorBoxText(soundError));
    };
    try {
        // 7. Record line.
        FlatMemo1->appendLine(recordLine(answerNumber, Label4->bytes(), s.GivenAnswer, right));

        // 8, 9. Right-answer count.
        int& correct = timed ? s.TimedCorrect : s.CountCorrect;
        if (right) ++correct;
        Label18->setText(formatNumber(correct) + u("道"));

        // 10. Next question.
        const auto n = static_cast<uint32_t>(FlatListBox1.count());
        const qsizetype i = Random(n);
        Label4->setBytes(FlatListBox1.at(i));
        s.ExpectedAnswer = strToFloat(fromGbk(FlatListBox2.at(i)));
        FlatEdit2->clear();
        FlatEdit2->setFocus();
    } catch (const AppError& e) {
        // A step stopped by a bank fault still reports its sound, after its own error.
        if (soundError.isEmpty()) throw;
        dialogs().errorBox(errorBoxText(e.message()));
        reportSoundError();
        return;
    }
    reportSoundError();
}

}  // namespace numora
