#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "drill/drill_state.h"
#include "drill/finished_drill.h"
#include "drill/review_set.h"
#include "files/row_list.h"

class QChar;

namespace numora {

class DrillView;

// One drill from the choice of range, mode and amount to the saved record. The window owns
// it and forwards its handlers here; everything shown or read goes through the view.
// Errors (AppError) leave the method where they arise, with the effects before them kept.
class DrillSession {
  public:
    explicit DrillSession(DrillView& view) : m_view(view) {}
    DrillSession(const DrillSession&) = delete;
    DrillSession& operator=(const DrillSession&) = delete;

    // The start values of the window's creation: no choice made, the start press still to
    // come, the record named after today.
    void start(const QString& baseDir, const QDate& today);

    void chooseRange(int row);
    void chooseMode(int row);
    void chooseAmount(int row);
    void askCustomAmount();
    void logIn();

    // Who drills, asked at log-in right after the choice check: the folder the record goes
    // to and the review reads, or nullopt to stop the log-in with nothing changed. Without
    // it, and when it gives the job folder, records stay in the job folder as ever.
    using PupilStep = std::function<std::optional<QString>()>;
    void setPupilStep(PupilStep step) { m_pupilStep = std::move(step); }

    // Called once, right after the record of a finished drill is saved, with its figures and
    // answers. Must not throw: the record is saved whatever it does.
    using FinishedHook = std::function<void(const FinishedDrill&)>;
    void setFinishedHook(FinishedHook hook) { m_finishedHook = std::move(hook); }

    // Letters are refused in the answer box with a beep; the key becomes null.
    void filterAnswerKey(QChar& key);
    // The start press (answer box still disabled) and every answer after it.
    void answer();
    void tick();
    // The end or exit button, the window's close, and any other request to leave. A running
    // drill asks first. Returns true when the program may end: the record, if finished, is
    // on disk or the user chose to leave without it. Once true, it stays true; a request
    // that arrives while one of its questions is open is refused, the open one decides.
    bool requestEnd();

    // What the drill holds, for reading: only the session's own steps change it.
    const DrillState& state() const { return m_state; }
    const DrillRandom& random() const { return m_random; }
    // The question and answer lists the drill draws from, row i answering row i.
    const RowList& questions() const { return m_questions; }
    const RowList& answers() const { return m_answers; }
    bool recordFinished() const { return m_recordFinished; }
    bool recordSaved() const { return m_recordSaved; }
    // Called after each judged answer (not the start press), numbered from 1, right after the
    // record's line; must not throw or wait.
    using AnswerHook = std::function<void(int number, const AnsweredQuestion&)>;
    void setAnswerHook(AnswerHook hook) { m_answerHook = std::move(hook); }

    // A drill that everyone of a class takes at once: its own copy of the bank's rows in
    // place of the range's files, and a generator seeded alike, so every pupil sees the same
    // questions in the same order. Both before the log-in.
    void useLists(Rows questions, Rows answers);
    void seedRandom(uint32_t seed) { m_random.setSeed(seed); }
    // A timed drill's clock brought to an outside clock: ticks up to the elapsed seconds
    // (never beyond the amount, where the drill ends as by its own clock). Nothing for a
    // drill of a fixed count, one not started or one ended.
    void syncClock(int elapsedSeconds);
    // Ends a running drill now, as its clock would.
    void endNow();

    // The drill so far: its id from the log-in on, its answers from the start press on.
    const FinishedDrill& drill() const { return m_drill; }

  private:
    // Fills the question and answer lists for the chosen range: from its bank, or from the
    // review set already built for the review range.
    void loadLists(const ReviewSet* review);
    void endByClock();
    // Each of these takes effect once only, whatever order the clock and the end button
    // come in and whatever happens to a save.
    void finishRecord();
    void saveRecord();
    // The drill's clock now: whole ticks plus the part of a second since the last one.
    double clockSeconds() const;

    DrillView& m_view;
    DrillState m_state;
    DrillRandom m_random;
    RowList m_questions;
    RowList m_answers;
    bool m_recordFinished = false;   // the start line was removed and the summary appended
    bool m_recordSaved = false;      // the record file was written
    bool m_endAgreed = false;        // requestEnd let the program end
    bool m_endRequestOpen = false;   // requestEnd is asking or reporting
    QSet<QString> m_reportedSounds;  // sound files whose failure was already reported
    QDate m_today;                   // the start-up date, which names the record
    PupilStep m_pupilStep;
    QString m_pupilFolder;  // the pupil's folder the record goes to; empty for the job folder
    FinishedHook m_finishedHook;
    AnswerHook m_answerHook;
    std::optional<ReviewSet> m_givenLists;
    FinishedDrill m_drill;
    QElapsedTimer m_sinceTick;  // since the start press or the last tick
};

}  // namespace numora
