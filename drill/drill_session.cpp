#include "drill/drill_session.h"

#include <QScopedValueRollback>
#include <QStringList>
#include <optional>

#include "base/app_error.h"
#include "base/convert.h"
#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_view.h"
#include "drill/pupils.h"
#include "drill/review_set.h"
#include "files/question_bank.h"
#include "files/rows.h"
#include "files/training_record.h"

namespace numora {

namespace {

// Typed into the empty answer box by the start press; it can never equal the expected
// answer 0 that holds before the first question, so the start press is judged wrong.
const char* const kSentinelAnswer = "999999999999";

const QStringList& timedPresets() {
    static const QStringList presets = {"60", "120", "180", "240", "300", "600"};
    return presets;
}

const QStringList& countPresets() {
    static const QStringList presets = {"10", "50", "100", "200", "500", "1000"};
    return presets;
}

// The range's title as the server lists it: "2、20以内一步加减法" for "2、20以内一步加减法  训练".
QString rangeTitle(const QString& listed) {
    QString title = listed.trimmed();
    const QString suffix = u("训练");
    if (title.endsWith(suffix)) title.chop(suffix.size());
    return title.trimmed();
}

bool isLatinLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

void DrillSession::start(const QString& baseDir, const QDate& today) {
    m_state.BaseDir = baseDir;
    m_state.RecordPath = chooseRecordPath(baseDir, today);
    m_today = today;
    m_state.TimedDone = -1;
    m_state.CountDone = -1;
    m_state.TimedCorrect = 0;
    m_state.CountCorrect = 0;
    m_state.RangeIndex = -1;
    m_state.ModeIndex = -1;
    m_state.AmountChoice = -1;
}

void DrillSession::chooseRange(int row) {
    m_state.RangeIndex = row;
}

void DrillSession::chooseMode(int row) {
    m_state.ModeIndex = row;
    // The amount box keeps its text and AmountChoice its value: a "60" picked for a timed
    // drill stays the amount when the mode turns to fixed count.
    m_view.setAmountPresets(row == 0 ? timedPresets() : countPresets());
}

void DrillSession::chooseAmount(int row) {
    m_state.AmountChoice = row;
}

void DrillSession::askCustomAmount() {
    const QString text = m_view.askText(u("请输入"), u("提示：训练量为数字！        "), u("300"));
    m_view.setAmountText(text);
    m_state.AmountChoice = strToInt(m_view.amountText());
}

void DrillSession::logIn() {
    if (m_state.RangeIndex < 0 || m_state.ModeIndex < 0 || m_state.AmountChoice < 0) {
        m_view.showChoiceError(u("训练项目选择是否正确？"));
        return;
    }
    QString folder = jobFolder(m_state.BaseDir);
    if (m_pupilStep) {
        const std::optional<QString> chosen = m_pupilStep();
        if (!chosen) return;
        folder = *chosen;
    }
    // The review range is built before anything changes, so that with nothing to review the
    // control panel stays as it was and another range may be chosen.
    std::optional<ReviewSet> review;
    if (m_state.RangeIndex == kReviewRangeIndex) {
        review = buildReviewSet(m_state.BaseDir, folder);
        if (review->questions.isEmpty()) {
            m_view.showInformation(u("没有需要重练的错题。"));
            return;
        }
    }
    if (folder != jobFolder(m_state.BaseDir)) {
        m_pupilFolder = folder;
        m_state.RecordPath = recordPathIn(folder, m_today);
    }
    using L = DrillView::Label;
    m_view.setLabel(L::Heading, u("您正在进行的是  ") + m_view.rangeText(m_state.RangeIndex));
    m_view.showTrainingScreen();

    const QString amount = m_view.amountText();
    if (m_state.ModeIndex == 0) {
        m_view.setLabel(L::ModeLine, u("训练方式：计时    训练时间：") + amount + u("秒"));
        m_view.setLabel(L::AmountCaption, u("规定时间："));
        m_view.setLabel(L::AmountValue, amount + u("秒"));
        m_view.setLabel(L::RemainingCaption, u("剩余时间："));
        m_view.setLabel(L::RemainingValue, amount + u("秒"));
        m_view.setLabel(L::ProgressCaption, u("完成题数："));
        m_view.setLabel(L::ProgressValue, u("0道"));
    } else {
        m_view.setLabel(L::ModeLine, u("训练方式：计题    训练题量：") + amount + u("道"));
        m_view.setLabel(L::AmountCaption, u("规定题数："));
        m_view.setLabel(L::AmountValue, amount + u("道"));
        m_view.setLabel(L::RemainingCaption, u("剩余题数："));
        m_view.setLabel(L::RemainingValue, amount + u("道"));
        m_view.setLabel(L::ProgressCaption, u("使用时间："));
        m_view.setLabel(L::ProgressValue, u("0秒"));
    }
    m_view.setLabel(L::CorrectCaption, u("正确题数："));
    m_view.setLabel(L::CorrectValue, u("0道"));
    loadLists(review ? &*review : m_givenLists ? &*m_givenLists : nullptr);

    m_drill = FinishedDrill{};
    m_drill.id = QUuid::createUuid();
    m_drill.rangeTitle = rangeTitle(m_view.rangeText(m_state.RangeIndex));
    m_drill.timed = m_state.ModeIndex == 0;
    m_drill.amount = strToInt(amount);
}

void DrillSession::loadLists(const ReviewSet* review) {
    m_answers.clear();
    m_questions.clear();
    if (review) {
        m_answers.assign(review->answers);
        m_questions.assign(review->questions);
        return;
    }
    loadBank(m_state.BaseDir, m_state.RangeIndex, m_questions, m_answers);
}

void DrillSession::filterAnswerKey(QChar& key) {
    if (!isLatinLetter(key)) return;
    key = QChar();
    m_view.beep();
}

void DrillSession::answer() {
    DrillState& s = m_state;
    const bool timed = s.ModeIndex == 0;

    // With the amount used up, the last answer stays in the box unjudged.
    if (timed) {
        if (strToInt(m_view.amountText()) == s.TimedElapsed) return;
    } else {
        if (strToInt(m_view.amountText()) == s.CountDone) return;
    }

    // An empty box is ignored during the drill; while it is still disabled this is the
    // start press.
    if (m_view.answerText().isEmpty()) {
        if (m_view.answerBoxEnabled()) return;
        m_view.startDrillOnScreen();
        m_view.setAnswerText(QString::fromLatin1(kSentinelAnswer));
        m_drill.startedAt = QDateTime::currentDateTime();
        m_sinceTick.start();
    }

    const QString typed = m_view.answerText();
    s.GivenAnswer = strToFloat(typed);

    int answerNumber;
    if (timed) {
        answerNumber = ++s.TimedDone;
        m_view.setLabel(DrillView::Label::ProgressValue, formatNumber(s.TimedDone) + u("道"));
    } else {
        answerNumber = ++s.CountDone;
        m_view.setLabel(DrillView::Label::RemainingValue,
                        formatNumber(strToInt(m_view.amountText()) - s.CountDone) + u("道"));
    }

    // The comparison is numeric and exact: 7, 7.0, 07 and +7 all match 7.
    const bool right = s.GivenAnswer == s.ExpectedAnswer;

    // A sound that cannot be opened is reported once per file, after the step, and does not
    // stop the step: the answer is recorded and the next question drawn.
    const QString soundPath = s.BaseDir +
                              (right ? QStringLiteral("/sound/z") : QStringLiteral("/sound/c")) +
                              QString::number(m_random.next(2)) + QStringLiteral(".wav");
    QString soundError;
    try {
        m_view.playSound(soundPath);
    } catch (const AppError& e) {
        if (!m_reportedSounds.contains(soundPath)) soundError = e.message();
    }

    const auto reportSoundError = [&] {
        if (soundError.isEmpty()) return;
        m_reportedSounds.insert(soundPath);
        m_view.showError(errorBoxText(soundError));
    };
    try {
        const QByteArray question = m_view.questionShown();
        m_view.appendRecordLine(recordLine(answerNumber, question, s.GivenAnswer, right));
        // Answer 0 is the start press, which the record drops at the end.
        if (answerNumber > 0) {
            m_drill.answers.append({fromGbk(question), typed, right, clockSeconds()});
            if (m_answerHook) m_answerHook(answerNumber, m_drill.answers.last());
        }

        int& correct = timed ? s.TimedCorrect : s.CountCorrect;
        if (right) ++correct;
        m_view.setLabel(DrillView::Label::CorrectValue, formatNumber(correct) + u("道"));

        const auto n = static_cast<uint32_t>(m_questions.count());
        const qsizetype i = m_random.next(n);
        m_view.showQuestion(m_questions.at(i));
        s.ExpectedAnswer = strToFloat(fromGbk(m_answers.at(i)));
        m_view.clearAnswer();
    } catch (const AppError& e) {
        // A step stopped by a bank fault still reports its sound, after its own error.
        if (soundError.isEmpty()) throw;
        m_view.showError(errorBoxText(e.message()));
        reportSoundError();
        return;
    }
    reportSoundError();
}

void DrillSession::tick() {
    // A tick that was already on its way when the drill ended does nothing.
    if (m_recordFinished) return;
    m_sinceTick.start();
    DrillState& s = m_state;
    if (s.ModeIndex == 0) {
        ++s.TimedElapsed;
        m_view.setLabel(DrillView::Label::RemainingValue,
                        formatNumber(strToInt(m_view.amountText()) - s.TimedElapsed) + u("秒"));
        if (strToInt(m_view.amountText()) == s.TimedElapsed) endByClock();
    } else {
        ++s.CountElapsed;
        m_view.setLabel(DrillView::Label::ProgressValue, formatNumber(s.CountElapsed) + u("秒"));
        if (strToInt(m_view.amountText()) == s.CountDone) endByClock();
    }
}

void DrillSession::useLists(Rows questions, Rows answers) {
    m_givenLists = ReviewSet{std::move(questions), std::move(answers)};
}

void DrillSession::syncClock(int elapsedSeconds) {
    if (m_state.ModeIndex != 0 || !m_sinceTick.isValid()) return;
    const int target = qMin(elapsedSeconds, strToInt(m_view.amountText()));
    while (!m_recordFinished && m_state.TimedElapsed < target) tick();
}

void DrillSession::endNow() {
    if (m_recordFinished || !m_sinceTick.isValid()) return;
    endByClock();
}

void DrillSession::endByClock() {
    finishRecord();
    // The drill ends on screen before the save, so a failed save cannot leave the pupil in
    // a running drill that appends lines after the summary.
    m_view.endDrillOnScreen();
    saveRecord();
    m_view.announce(u("训练结束！"), u("提示!"));
}

void DrillSession::finishRecord() {
    if (m_recordFinished) return;
    m_recordFinished = true;
    // Only the start line is removed: when the start press wrote none, the first line is a
    // real answer's and stays.
    const Rows& lines = m_view.recordLines();
    if (!lines.isEmpty() && isStartLine(lines.first())) m_view.deleteRecordLine(0);
    m_view.showRecord();
    const QString amount = m_view.amountText();
    const Rows summary = m_state.ModeIndex == 0
                             ? timedSummary(amount, m_state.TimedDone, m_state.TimedCorrect)
                             : countSummary(amount, m_state.CountElapsed, m_state.CountCorrect);
    for (const QByteArray& line : summary) m_view.appendRecordLine(line);
}

void DrillSession::saveRecord() {
    if (m_recordSaved) return;
    // Made at the first save, so a pupil who never finishes a drill leaves no folder.
    if (!m_pupilFolder.isEmpty()) preparePupilFolder(m_pupilFolder, m_state.RecordPath);
    // A record that another run wrote since start-up is never replaced.
    m_state.RecordPath = saveRecordFile(m_state.RecordPath, m_view.recordLines());
    m_recordSaved = true;
    if (!m_finishedHook) return;
    const bool timed = m_state.ModeIndex == 0;
    m_drill.answered = qMax(0, timed ? m_state.TimedDone : m_state.CountDone);
    m_drill.correct = timed ? m_state.TimedCorrect : m_state.CountCorrect;
    m_drill.seconds = timed ? m_state.TimedElapsed : m_state.CountElapsed;
    m_finishedHook(m_drill);
}

double DrillSession::clockSeconds() const {
    const int ticks = m_state.ModeIndex == 0 ? m_state.TimedElapsed : m_state.CountElapsed;
    const qint64 sinceTick = m_sinceTick.isValid() ? qMin<qint64>(m_sinceTick.elapsed(), 999) : 0;
    return ticks + sinceTick / 1000.0;
}

bool DrillSession::requestEnd() {
    if (m_endAgreed) return true;
    // A close arriving while the end question or its error box is open would otherwise
    // ask again over it and could finish or save under the open question's feet.
    if (m_endRequestOpen) return false;
    const QScopedValueRollback<bool> asking(m_endRequestOpen, true);

    if (m_view.drillRunning()) {
        if (!m_view.confirm(u("训练还没有结束，真得要退出吗？"))) {
            // The clock may have ended the drill while the question was open.
            if (m_view.drillRunning()) m_view.focusAnswerBox();
            return false;
        }
        // The clock may have ended the drill while the question was open; the ending then
        // already finished the record and it is not finished a second time.
        finishRecord();
        m_view.endDrillOnScreen();
    }
    if (m_recordFinished && !m_recordSaved) {
        try {
            saveRecord();
        } catch (const AppError& e) {
            // The record stays on screen; leaving now loses it, so that is the user's call
            // and not the default. Saying No lets the folder be mended and the end button
            // pressed again, which tries the save once more.
            m_view.showError(errorBoxText(e.message()));
            if (!m_view.confirmDefaultNo(u("训练记录没有保存，仍要退出吗？"))) return false;
        }
    }
    m_endAgreed = true;
    return true;
}

}  // namespace numora
