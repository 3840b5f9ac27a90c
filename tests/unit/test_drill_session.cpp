// The drill session without a window: a fake view holds what the controls would hold and
// records every effect in order.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>

#include "base/app_error.h"
#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "drill/drill_view.h"
#include "drill/review_set.h"
#include "files/training_record.h"
#include "record_fixtures.h"
#include "test_support.h"

namespace numora::test {
namespace {

using Label = DrillView::Label;

// Stands in for the window. Getters return plain fields, and each control change sets a field and,
// where it matters, appends a line to log, so tests can check both what is on screen and the order
// of effects.
class FakeDrillView : public DrillView {
  public:
    // What the controls hold.
    QString amount;
    // The tests choose row 1 unless they say otherwise. rangeText gives an empty string for any
    // row outside this list, because QStringList::value does.
    QStringList rangeTexts = {u("自制题库"), u("二年级")};
    QString answerBox;
    bool answerEnabled = false;
    bool startButtonEnabled = true;
    bool controlPanelVisible = true;
    bool clockActive = false;
    QByteArray question;
    Rows record;
    QMap<Label, QString> labels;
    QStringList presets;

    // Scripted answers and faults.
    std::deque<bool> confirmAnswers;         // both kinds of question; empty: No
    // It is cleared before it is called, so a confirmation opened inside the call does not run it
    // again.
    std::function<void()> whileConfirmOpen;  // runs once, inside the next question
    QString customAmount;
    // playSound logs the path first and then throws an AppError for these paths, just as a sound
    // file that cannot be opened would.
    QSet<QString> failingSounds;

    // Every effect in order.
    QStringList log;

    QString amountText() const override { return amount; }
    QString rangeText(int row) const override { return rangeTexts.value(row); }
    QString answerText() const override { return answerBox; }
    bool answerBoxEnabled() const override { return answerEnabled; }
    // All three flags are set by startDrillOnScreen. endDrillOnScreen clears only clockActive, so
    // an ended drill no longer counts as running even though the control panel stays hidden.
    bool drillRunning() const override {
        return !startButtonEnabled && !controlPanelVisible && clockActive;
    }
    QByteArray questionShown() const override { return question; }
    const Rows& recordLines() const override { return record; }

    void setAmountPresets(const QStringList& p) override {
        presets = p;
        log << u("presets ") + p.join(QLatin1Char(','));
    }
    void setAmountText(const QString& text) override {
        amount = text;
        log << u("amount ") + text;
    }
    void showTrainingScreen() override {
        controlPanelVisible = false;
        log << u("training screen");
    }
    void setLabel(Label label, const QString& text) override {
        labels[label] = text;
        log << u("label %1 %2").arg(static_cast<int>(label)).arg(text);
    }
    void startDrillOnScreen() override {
        answerEnabled = true;
        clockActive = true;
        startButtonEnabled = false;
        log << u("drill started");
    }
    void endDrillOnScreen() override {
        clockActive = false;
        log << u("drill ended");
    }
    void setAnswerText(const QString& text) override { answerBox = text; }
    void clearAnswer() override { answerBox.clear(); }
    void focusAnswerBox() override { log << u("focus answer"); }
    void showQuestion(const QByteArray& q) override {
        question = q;
        log << u("question ") + fromGbk(q);
    }
    void appendRecordLine(const QByteArray& line) override {
        record << line;
        log << u("line ") + fromGbk(line);
    }
    void deleteRecordLine(qsizetype index) override {
        // An index outside the record is ignored, but it is still logged, so a removal of a
        // missing line can still be seen.
        if (index >= 0 && index < record.size()) record.removeAt(index);
        log << u("delete line %1").arg(index);
    }
    void showRecord() override { log << u("record shown"); }
    void playSound(const QString& path) override {
        log << u("sound ") + path;
        if (failingSounds.contains(path)) throw AppError(u("Cannot open sound ") + path);
    }
    void beep() override { log << u("beep"); }
    void showError(const QString& text) override { log << u("error ") + text; }
    void showChoiceError(const QString& text) override { log << u("choice error ") + text; }
    void showInformation(const QString& text) override { log << u("information ") + text; }
    bool confirm(const QString& text) override { return ask(u("confirm ") + text); }
    bool confirmDefaultNo(const QString& text) override {
        return ask(u("confirm, No default, ") + text);
    }
    // The entry is logged before the nested hook runs, so anything the hook logs comes after this
    // confirmation.
    bool ask(const QString& entry) {
        log << entry;
        if (whileConfirmOpen) std::exchange(whileConfirmOpen, nullptr)();
        if (confirmAnswers.empty()) return false;
        const bool yes = confirmAnswers.front();
        confirmAnswers.pop_front();
        return yes;
    }
    void announce(const QString& text, const QString& caption) override {
        log << u("announce ") + text + u(" ") + caption;
    }
    QString askText(const QString& caption, const QString&, const QString&) override {
        log << u("ask ") + caption;
        return customAmount;
    }

    // Returns the position of the first log entry starting with prefix, or -1 if there is none.
    // Tests compare these positions to check the order of effects.
    int firstIndex(const QString& prefix) const {
        for (int i = 0; i < log.size(); ++i)
            if (log.at(i).startsWith(prefix)) return i;
        return -1;
    }
    // Each matching entry adds one, since the bool converts to 0 or 1.
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& entry : log) n += entry.startsWith(prefix);
        return n;
    }
};

// Mode indices as chooseMode takes them: 0 is the timed drill with second presets, and 1 is the
// fixed count with question presets.
constexpr int kTimed = 0;
constexpr int kFixed = 1;
// The record path the session works out for a start on 2003-5-12 when no record exists for that
// day yet. It is relative to the program folder.
const char* const kRecord = "job/2003-5-12-第1次.xl";

class DrillSessionTest : public ::testing::Test {
  protected:
    // Range 1's bank: "k+k=" with the answer 2k for k from 1 to 10, so no answer is 0.
    void SetUp() override {
        // Records are written under job, so the folder has to exist before any drill ends.
        base.mkdir(u("job"));
        QByteArray q, a;
        for (int k = 1; k <= 10; ++k) {
            q += QByteArray::number(k) + "+" + QByteArray::number(k) + "=\r\n";
            a += QByteArray::number(2 * k) + "\r\n";
        }
        base.write(u("data/201.tm"), q);
        base.write(u("data/201.da"), a);
        // A fixed date makes the record path known in advance, and earlier records can be dated
        // the day before.
        session.start(base.path(), QDate(2003, 5, 12));
    }

    // Lists holding the rows of another bank, as an earlier log-in leaves them; the view is
    // back on the control panel with nothing logged.
    void loadStaleLists(const Rows& questions, const Rows& answers) {
        // Range 2 loads bank 202, so logging in on it fills the lists with the stale rows.
        base.write(u("data/202.tm"), joinRows(questions));
        base.write(u("data/202.da"), joinRows(answers));
        choose(2, kTimed, u("60"));
        session.logIn();
        ASSERT_EQ(session.questions().rows(), questions);
        // The session keeps the stale lists, while the fake screen goes back to the control panel
        // with no labels and an empty log.
        view.controlPanelVisible = true;
        view.labels.clear();
        view.log.clear();
    }

    void choose(int range, int mode, const QString& amount) {
        session.chooseRange(range);
        session.chooseMode(mode);
        view.amount = amount;
        // The amount text is set on the view before logIn. In other tests it is set after
        // chooseAmount(0) and is still used, so the log-in reads the text at that point.
        session.chooseAmount(0);
    }
    void logIn(int mode, const QString& amount) {
        choose(1, mode, amount);
        session.logIn();
    }
    void answer(const QString& typed) {
        view.answerBox = typed;
        session.answer();
    }
    // While the answer box is disabled, an empty answer is the press that starts the drill.
    void startPress() { answer(QString()); }
    // The right answer to the question on show, or one more.
    void answer(bool right) {
        // Every bank answer is a whole number 2k, so adding one always gives a wrong answer.
        const auto expected = static_cast<int>(session.state().ExpectedAnswer);
        answer(QString::number(right ? expected : expected + 1));
    }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) session.tick();
    }
    QStringList lines() const {
        QStringList out;
        for (const QByteArray& line : view.record) out << fromGbk(line);
        return out;
    }

    TempBase base;
    FakeDrillView view;
    DrillSession session{view};
};

TEST_F(DrillSessionTest, FreshSessionHoldsTheStartValues) {
    // An unstarted session has TimedDone at 0, while a started one has every choice and count at
    // -1 along with the folder and record path set.
    DrillSession fresh(view);
    EXPECT_EQ(fresh.random().seed(), 0u);
    EXPECT_EQ(fresh.state().TimedDone, 0);
    const DrillState& s = session.state();
    EXPECT_EQ(s.RangeIndex, -1);
    EXPECT_EQ(s.ModeIndex, -1);
    EXPECT_EQ(s.AmountChoice, -1);
    EXPECT_EQ(s.TimedDone, -1);
    EXPECT_EQ(s.CountDone, -1);
    EXPECT_EQ(s.BaseDir, base.path());
    EXPECT_EQ(s.RecordPath, base.file(u(kRecord)));
}

TEST_F(DrillSessionTest, LogInRefusesAMissingChoice) {
    struct Case {
        int range, mode, amount;
    };
    // Each case leaves one choice unset, or all three. The log is cleared after choosing because
    // chooseMode logs its presets.
    for (const Case& c : {Case{-1, 0, 0}, Case{1, -1, 0}, Case{1, 0, -1}, Case{-1, -1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.mode << " " << c.amount);
        view.log.clear();
        session.chooseRange(c.range);
        session.chooseMode(c.mode);
        session.chooseAmount(c.amount);
        view.log.clear();
        session.logIn();
        EXPECT_EQ(view.log, QStringList{u("choice error 训练项目选择是否正确？")});
        // A refused log-in loads no questions.
        EXPECT_EQ(session.questions().count(), 0);
    }
}

TEST_F(DrillSessionTest, LogInWritesTheModesLabelsAndLoadsTheBank) {
    struct Case {
        int mode;
        QStringList labels;  // Heading to CorrectValue in the order written
    };
    // The numbers are the Label values as ints. The heading is written before the training screen
    // is shown, and the remaining labels come in pairs of title and value.
    const Case cases[] = {
        {kTimed,
         {u("label 0 您正在进行的是  二年级"), u("training screen"),
          u("label 1 训练方式：计时    训练时间：60秒"), u("label 2 规定时间："), u("label 6 60秒"),
          u("label 3 剩余时间："), u("label 7 60秒"), u("label 4 完成题数："), u("label 8 0道"),
          u("label 5 正确题数："), u("label 9 0道")}},
        {kFixed,
         {u("label 0 您正在进行的是  二年级"), u("training screen"),
          u("label 1 训练方式：计题    训练题量：60道"), u("label 2 规定题数："), u("label 6 60道"),
          u("label 3 剩余题数："), u("label 7 60道"), u("label 4 使用时间："), u("label 8 0秒"),
          u("label 5 正确题数："), u("label 9 0道")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Stale lists first, so the check that the log-in replaces them means something. Row 9 of
        // the bank is the answer 20, for k = 10.
        loadStaleLists({"stale"}, {"0"});
        choose(1, c.mode, u("60"));
        view.log.clear();
        session.logIn();
        EXPECT_EQ(view.log, c.labels);
        EXPECT_EQ(session.questions().count(), 10);
        EXPECT_EQ(session.answers().at(9), QByteArray("20"));
    }
}

TEST_F(DrillSessionTest, LogInWithAMissingBankStopsAfterTheScreenIsShown) {
    // Only the question file is removed, and the answer file stays.
    QFile::remove(base.file(u("data/201.tm")));
    loadStaleLists({"stale"}, {"0"});
    choose(1, kTimed, u("60"));
    EXPECT_EQ(errorOf([&] { session.logIn(); }),
              u("Cannot open file ") + base.file(u("data/201.tm")));
    // The screen has already changed and its labels are written when the missing file stops the
    // log-in. The question list is emptied, while the answer list holds the bank's ten rows.
    EXPECT_FALSE(view.controlPanelVisible);
    EXPECT_EQ(view.labels.value(Label::CorrectValue), u("0道"));
    EXPECT_EQ(session.questions().count(), 0);
    EXPECT_EQ(session.answers().count(), 10);
}

// Makes the range list long enough to reach the review row and gives that row the text the heading
// must show.
class ReviewLogInTest : public DrillSessionTest {
  protected:
    void SetUp() override {
        DrillSessionTest::SetUp();
        view.rangeTexts = QStringList(kReviewRangeIndex + 1, u("other"));
        view.rangeTexts[kReviewRangeIndex] = u("13、错题重练  训练");
    }
    // A finished record of the day before the session's start-up.
    void writeEarlierRecord(int n, const QList<Answer>& answers) {
        // Dated 2003-5-11, the day before the session's start, as a finished fixed-count record
        // lasting 9 seconds.
        base.write(u("job/2003-5-11-第%1次.xl").arg(n), countRecord(answers, 9));
    }
    // The log holds the log-in's effects alone.
    void logInOnReview(int mode, const QString& amount) {
        choose(kReviewRangeIndex, mode, amount);
        view.log.clear();
        session.logIn();
    }
    static QStringList texts(const RowList& list) {
        QStringList out;
        for (const QByteArray& row : list.rows()) out << fromGbk(row);
        return out;
    }
};

TEST_F(ReviewLogInTest, NothingToReviewShowsTheInformationAndChangesNothingElse) {
    struct Case {
        const char* name;
        QList<QList<Answer>> records;
        bool removeJobFolder;
    };
    // In the last case, 1+1 was wrong in record 1 but right in record 2, and 2+2 was right, so
    // nothing is left to review.
    const Case cases[] = {
        {"no job folder", {}, true},
        {"no records", {}, false},
        {"every question answered right at last",
         {{{"1+1=", 3, false}, {"2+2=", 4, true}}, {{"1+1=", 2, true}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeJobFolder) QDir(base.file(u("job"))).removeRecursively();
        for (int i = 0; i < c.records.size(); ++i) writeEarlierRecord(i + 1, c.records[i]);
        // Stale lists show that a review with nothing to do leaves the lists as they were.
        loadStaleLists({"stale question"}, {"stale answer"});

        logInOnReview(kTimed, u("60"));
        EXPECT_EQ(view.log, QStringList{u("information 没有需要重练的错题。")});
        EXPECT_TRUE(view.controlPanelVisible);
        EXPECT_TRUE(view.labels.isEmpty());
        EXPECT_EQ(session.questions().rows(), Rows{"stale question"});
        EXPECT_EQ(session.answers().rows(), Rows{"stale answer"});

        // Another range may be chosen and logs in as ever.
        choose(1, kTimed, u("60"));
        session.logIn();
        EXPECT_FALSE(view.controlPanelVisible);
        EXPECT_EQ(session.questions().count(), 10);
        view.controlPanelVisible = true;
        // Empties job, so the next case starts with only its own records.
        QDir(base.file(u("job"))).removeRecursively();
        base.mkdir(u("job"));
    }
}

TEST_F(ReviewLogInTest, SetFillsTheListsAfterTheUsualLogIn) {
    // "3+3=" is in the bank; "(2+3)×4=" and "7÷4=" are worked out; "1÷3=" has no
    // terminating answer and is left out; "5+5=" was answered right later.
    writeEarlierRecord(1, {{"5+5=", 11, false}, {"1÷3=", 0, false}, {"(2+3)×4=", 14, false}});
    writeEarlierRecord(2, {{"3+3=", 7, false}, {"5+5=", 10, true}, {"7÷4=", 2, false}});
    loadStaleLists({"stale"}, {"0"});

    logInOnReview(kFixed, u("5"));
    ASSERT_FALSE(view.log.isEmpty());
    EXPECT_EQ(view.log.first(), u("label 0 您正在进行的是  13、错题重练  训练"));
    EXPECT_EQ(view.count(u("information")), 0);
    EXPECT_FALSE(view.controlPanelVisible);
    EXPECT_EQ(view.labels.value(Label::ModeLine), u("训练方式：计题    训练题量：5道"));
    EXPECT_EQ(view.labels.value(Label::CorrectValue), u("0道"));
    EXPECT_EQ(texts(session.questions()), (QStringList{u("3+3="), u("7÷4="), u("(2+3)×4=")}));
    // Answers are written as exact decimals: 7÷4 becomes 1.75 and (2+3)×4 becomes 20.
    EXPECT_EQ(texts(session.answers()), (QStringList{u("6"), u("1.75"), u("20")}));
}

TEST_F(ReviewLogInTest, ReviewDrillIsOrdinaryAndItsRecordTeachesTheNextReview) {
    writeEarlierRecord(1, {{"3+3=", 7, false}, {"4+4=", 8, true}});
    // Only 3+3 is wrong, so both questions of this two-question drill are 3+3.
    logInOnReview(kFixed, u("2"));
    ASSERT_EQ(texts(session.questions()), QStringList{u("3+3=")});
    startPress();
    EXPECT_EQ(fromGbk(view.question), u("3+3="));
    answer(true);
    answer(true);
    // In the fixed mode, the tick after the last answer ends the drill, and the record shows one
    // second.
    tick();
    EXPECT_FALSE(view.clockActive);
    EXPECT_EQ(view.log.last(), u("announce 训练结束！ 提示!"));
    EXPECT_EQ(lines(),
              (QStringList{u("第1题    3+3=6    √"), u("第2题    3+3=6    √"), u("训练题数为：2道"),
                           u("完成时间为：1秒"), u("正确题数为：2道")}));
    EXPECT_EQ(base.read(u(kRecord)), joinRows(view.record));

    // A second session on the same day reads the record just saved. Since 3+3 is right there,
    // nothing is left to review.
    FakeDrillView next;
    next.rangeTexts = view.rangeTexts;
    DrillSession again(next);
    again.start(base.path(), QDate(2003, 5, 12));
    again.chooseRange(kReviewRangeIndex);
    again.chooseMode(kFixed);
    again.chooseAmount(0);
    next.log.clear();
    again.logIn();
    EXPECT_EQ(next.log, QStringList{u("information 没有需要重练的错题。")});
}

// Each mode offers its own presets. A custom amount is put into the box first and then converted,
// so a failed conversion leaves the earlier AmountChoice of 45.
TEST_F(DrillSessionTest, ModeChoiceOffersItsPresetsAndCustomAmountIsChecked) {
    session.chooseMode(kTimed);
    EXPECT_EQ(view.presets, (QStringList{"60", "120", "180", "240", "300", "600"}));
    session.chooseMode(kFixed);
    EXPECT_EQ(view.presets, (QStringList{"10", "50", "100", "200", "500", "1000"}));

    view.customAmount = u("45");
    session.askCustomAmount();
    EXPECT_EQ(view.amount, u("45"));
    EXPECT_EQ(session.state().AmountChoice, 45);

    view.customAmount = u("4x");
    EXPECT_EQ(errorOf([&] { session.askCustomAmount(); }), u("'4x' is not a valid integer value"));
    EXPECT_EQ(view.amount, u("4x")) << "the text is set before it is converted";
    EXPECT_EQ(session.state().AmountChoice, 45);
}

TEST_F(DrillSessionTest, StartPressStartsTheDrillAndIsJudgedWrong) {
    logIn(kFixed, u("5"));
    view.log.clear();
    startPress();
    ASSERT_TRUE(view.drillRunning());
    EXPECT_EQ(view.log.first(), u("drill started"));
    EXPECT_EQ(session.state().CountDone, 0);
    EXPECT_EQ(session.state().CountCorrect, 0);
    // The start press writes its own record line with question number 0 and counts as wrong, but
    // it adds nothing to the counts.
    EXPECT_EQ(lines(), QStringList{u("第0题    999999999999    ×")});
    EXPECT_TRUE(view.answerBox.isEmpty());
    EXPECT_FALSE(view.question.isEmpty());

    // Once the box is enabled an empty answer is no press at all.
    const QStringList before = view.log;
    // The seed stays the same, so a second empty press draws no new question.
    const uint32_t seed = session.random().seed();
    startPress();
    EXPECT_EQ(view.log, before);
    EXPECT_EQ(session.random().seed(), seed);
}

TEST_F(DrillSessionTest, AnswersAreJudgedNumericallyCountedAndRecorded) {
    struct Case {
        int mode;
        const char* typedForRight;  // written around the expected value
        bool right;
        const char* soundPrefix;
        Label countLabel;
        const char* countText;  // after the answer, amount 5
    };
    // The expected answer is written into each pattern. Leading zeros, a plus sign and trailing
    // zero decimals are still equal values, while "%1.5" and a minus sign make the answer wrong.
    // Timed counts go up as done, and fixed counts go down from 5 as remaining.
    const Case cases[] = {
        {kTimed, "%1", true, "/sound/z", Label::ProgressValue, "1道"},
        {kTimed, "+%1.000", true, "/sound/z", Label::ProgressValue, "1道"},
        {kFixed, "0%1", true, "/sound/z", Label::RemainingValue, "4道"},
        {kFixed, "%1.5", false, "/sound/c", Label::RemainingValue, "4道"},
        {kTimed, "-%1", false, "/sound/c", Label::ProgressValue, "1道"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedForRight);
        // A new session for each case. The view is reset after start, and since it is assigned in
        // place, the session keeps the same object.
        DrillSession fresh(view);
        fresh.start(base.path(), QDate(2003, 5, 12));
        view = FakeDrillView{};
        fresh.chooseRange(1);
        fresh.chooseMode(c.mode);
        fresh.chooseAmount(0);
        view.amount = u("5");
        fresh.logIn();
        fresh.answer();  // the start press
        const auto expected = static_cast<int>(fresh.state().ExpectedAnswer);
        // With an expected answer of 0, "-0" would equal it and the wrong case would become right.
        ASSERT_NE(expected, 0) << "a zero answer would make '-%1' right";
        const QByteArray question = view.question;
        view.log.clear();
        view.answerBox = QString::fromLatin1(c.typedForRight).arg(expected);

        fresh.answer();
        const DrillState& s = fresh.state();
        EXPECT_EQ(c.mode == kTimed ? s.TimedDone : s.CountDone, 1);
        EXPECT_EQ(c.mode == kTimed ? s.TimedCorrect : s.CountCorrect, c.right ? 1 : 0);
        EXPECT_EQ(view.labels.value(c.countLabel), u(c.countText));
        EXPECT_EQ(view.labels.value(Label::CorrectValue), c.right ? u("1道") : u("0道"));
        // The record holds the start press's line and this answer's line.
        ASSERT_EQ(view.record.size(), 2);
        EXPECT_EQ(view.record.last(), recordLine(1, question, s.GivenAnswer, c.right));
        // Sounds are under the program folder: a right answer plays one starting /sound/z and a
        // wrong answer plays one starting /sound/c.
        EXPECT_EQ(view.count(u("sound ") + base.path() + u(c.soundPrefix)), 1)
            << view.log.join(u("|")).toStdString();
        // The sound comes before the record line, the next question after it.
        const int soundAt = view.firstIndex(u("sound "));
        const int lineAt = view.firstIndex(u("line "));
        const int questionAt = view.firstIndex(u("question "));
        EXPECT_LT(soundAt, lineAt);
        EXPECT_LT(lineAt, questionAt);
        EXPECT_TRUE(view.answerBox.isEmpty());
    }
}

TEST_F(DrillSessionTest, NoAnswerIsTakenOnceTheAmountIsUsedUp) {
    // With amount 2, the fixed mode uses it up with two answers and the timed mode with two ticks.
    // After that, an answer changes neither the record, the box nor the seed.
    for (int mode : {kFixed, kTimed}) {
        SCOPED_TRACE(mode);
        view = FakeDrillView{};
        DrillSession fresh(view);
        fresh.start(base.path(), QDate(2003, 5, 12));
        fresh.chooseRange(1);
        fresh.chooseMode(mode);
        fresh.chooseAmount(0);
        view.amount = u("2");
        fresh.logIn();
        fresh.answer();
        for (int i = 0; i < 2; ++i) {
            if (mode == kFixed) {
                view.answerBox = u("1");
                fresh.answer();
            } else {
                fresh.tick();
            }
        }
        const Rows record = view.record;
        const uint32_t seed = fresh.random().seed();
        view.answerBox = u("7");
        fresh.answer();
        EXPECT_EQ(view.record, record);
        EXPECT_EQ(view.answerBox, u("7"));
        EXPECT_EQ(fresh.random().seed(), seed);
    }
}

TEST_F(DrillSessionTest, ClockEndsTheDrillInBothModes) {
    struct Case {
        int mode;
        int ticksBeforeEnd;  // ticks that leave the drill running
    };
    // Timed with amount 3: two ticks leave it running and the third ends it. Fixed with amount 3:
    // three answers, and then the first tick ends it.
    for (const Case& c : {Case{kTimed, 2}, Case{kFixed, 0}}) {
        SCOPED_TRACE(c.mode);
        view = FakeDrillView{};
        // Removed, so every case saves to the same record path.
        QFile::remove(base.file(u(kRecord)));
        DrillSession fresh(view);
        fresh.start(base.path(), QDate(2003, 5, 12));
        fresh.chooseRange(1);
        fresh.chooseMode(c.mode);
        fresh.chooseAmount(0);
        view.amount = u("3");
        fresh.logIn();
        fresh.answer();
        const auto answerRight = [&] {
            view.answerBox = QString::number(static_cast<int>(fresh.state().ExpectedAnswer));
            fresh.answer();
        };
        answerRight();
        answerRight();
        if (c.mode == kFixed) answerRight();
        for (int i = 0; i < c.ticksBeforeEnd; ++i) fresh.tick();
        ASSERT_TRUE(view.clockActive);
        ASSERT_EQ(view.count(u("announce")), 0);
        view.log.clear();

        fresh.tick();
        // Timed: two done and both right. Fixed: three right in one second.
        const Rows summary =
            c.mode == kTimed ? timedSummary(u("3"), 2, 2) : countSummary(u("3"), 1, 3);
        EXPECT_EQ(view.record.mid(view.record.size() - 3), summary);
        // The start press's line is dropped from the finished record, leaving the answers followed
        // by three summary lines.
        EXPECT_FALSE(isStartLine(view.record.first())) << "the start line is removed";
        EXPECT_EQ(view.record.size(), (c.mode == kTimed ? 2 : 3) + 3);
        EXPECT_FALSE(view.clockActive);
        EXPECT_EQ(base.read(u(kRecord)), joinRows(view.record));
        EXPECT_EQ(view.log.last(), u("announce 训练结束！ 提示!"));
        EXPECT_TRUE(fresh.recordSaved());

        // A tick already on its way changes nothing.
        const QStringList log = view.log;
        // Once the drill has ended, a tick does nothing.
        fresh.tick();
        EXPECT_EQ(view.log, log);
    }
}

TEST_F(DrillSessionTest, EndingTakesEffectOnceWhicheverComesFirst) {
    struct Case {
        const char* name;
        bool clockFirst;
    };
    for (const Case& c :
         {Case{"clock, then end button", true}, Case{"end button, then clock", false}}) {
        SCOPED_TRACE(c.name);
        view = FakeDrillView{};
        QFile::remove(base.file(u(kRecord)));
        // No second file with this name may appear, which shows the record was saved only once.
        QFile::remove(base.file(u("job/2003-5-12-第2次.xl")));
        DrillSession fresh(view);
        fresh.start(base.path(), QDate(2003, 5, 12));
        fresh.chooseRange(1);
        fresh.chooseMode(kTimed);
        fresh.chooseAmount(0);
        // Amount 1, so one tick ends the timed drill. The answer "1" is wrong, since every answer
        // is even.
        view.amount = u("1");
        fresh.logIn();
        fresh.answer();
        view.answerBox = u("1");
        fresh.answer();

        if (c.clockFirst) {
            fresh.tick();
            // An ended drill returns true with no confirmation.
            EXPECT_TRUE(fresh.requestEnd()) << "an ended drill asks nothing";
        } else {
            view.confirmAnswers = {true};
            EXPECT_TRUE(fresh.requestEnd());
            fresh.tick();
        }
        EXPECT_EQ(view.count(u("line 训练时间为：")), 1);
        EXPECT_EQ(view.count(u("record shown")), 1);
        EXPECT_EQ(view.count(u("confirm")), c.clockFirst ? 0 : 1);
        EXPECT_EQ(view.count(u("announce")), c.clockFirst ? 1 : 0);
        EXPECT_EQ(base.read(u(kRecord)), joinRows(view.record));
        EXPECT_FALSE(base.exists(u("job/2003-5-12-第2次.xl"))) << "saved once only";
    }
}

TEST_F(DrillSessionTest, EndButtonInARunningDrillAsksFirst) {
    logIn(kTimed, u("60"));
    startPress();
    view.log.clear();
    view.confirmAnswers = {false};
    // No keeps the drill running, focuses the answer box again and writes no record.
    EXPECT_FALSE(session.requestEnd());
    EXPECT_EQ(view.log,
              (QStringList{u("confirm 训练还没有结束，真得要退出吗？"), u("focus answer")}));
    EXPECT_TRUE(view.clockActive);
    EXPECT_FALSE(base.exists(u(kRecord)));

    // Before the start press nothing runs, nothing is asked and no record is written.
    view = FakeDrillView{};
    // This session was never logged in, so ending it asks nothing and writes nothing.
    DrillSession idle(view);
    idle.start(base.path(), QDate(2003, 5, 12));
    EXPECT_TRUE(idle.requestEnd());
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_FALSE(base.exists(u(kRecord)));
}

TEST_F(DrillSessionTest, FailedSaveOnTheWayOutAsksWhetherToLeaveWithoutTheRecord) {
    struct Case {
        const char* name;
        bool endedByClock;  // else the end button's Yes ends the running drill
        bool mend;          // else the user leaves without the record
    };
    const Case cases[] = {
        {"clock, folder mended", true, true},
        {"clock, left without it", true, false},
        {"end button, folder mended", false, true},
        {"end button, left without it", false, false},
    };
    const QString unsaved = u("confirm, No default, 训练记录没有保存，仍要退出吗？");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = FakeDrillView{};
        // The previous case leaves a file called job, so it is cleared and job is made again as a
        // folder.
        QDir(base.file(u("job"))).removeRecursively();
        QFile::remove(base.file(u("job")));
        base.mkdir(u("job"));
        DrillSession fresh(view);
        fresh.start(base.path(), QDate(2003, 5, 12));
        fresh.chooseRange(1);
        fresh.chooseMode(kTimed);
        fresh.chooseAmount(0);
        // Amount 1 lets the first tick end the drill. With 60, the drill is still running when the
        // end button is pressed.
        view.amount = c.endedByClock ? u("1") : u("60");
        fresh.logIn();
        fresh.answer();
        view.answerBox = u("2");
        fresh.answer();
        // A file where the folder should be: every save fails.
        QDir(base.file(u("job"))).removeRecursively();
        base.write(u("job"), "not a folder");
        // The text the error box shows for this save failure.
        const QString saveError = errorBoxText(u("Cannot create file ") + base.file(u(kRecord)));

        if (c.endedByClock) {
            // The clock's ending throws the save error out of tick, and the record is still shown.
            EXPECT_EQ(errorOf([&] { fresh.tick(); }),
                      u("Cannot create file ") + base.file(u(kRecord)));
            view.log.clear();
        } else {
            view.log.clear();
            view.confirmAnswers = {true};
        }
        // No keeps the program with the finished record on screen.
        EXPECT_FALSE(fresh.requestEnd());
        QStringList expected = {u("error ") + saveError, unsaved};
        if (!c.endedByClock) expected.prepend(u("confirm 训练还没有结束，真得要退出吗？"));
        EXPECT_EQ(view.log.filter(QRegularExpression(u("^(confirm|error|focus)"))), expected);
        EXPECT_FALSE(view.clockActive);
        EXPECT_TRUE(fresh.recordFinished());
        EXPECT_FALSE(fresh.recordSaved());
        const Rows finished = view.record;
        // The summary's time line appears once, even though the ending was attempted twice.
        EXPECT_EQ(std::count_if(finished.begin(), finished.end(),
                                [](const QByteArray& line) {
                                    return line.startsWith(toGbk(u("训练时间为：")));
                                }),
                  1);

        view.log.clear();
        if (c.mend) {
            QFile::remove(base.file(u("job")));
            base.mkdir(u("job"));
            // Once job is a folder again, the save works and nothing is asked.
            EXPECT_TRUE(fresh.requestEnd());
            EXPECT_TRUE(view.log.isEmpty()) << "a save that works asks nothing";
            EXPECT_EQ(base.read(u(kRecord)), joinRows(finished));
        } else {
            view.confirmAnswers = {true};
            EXPECT_TRUE(fresh.requestEnd());
            EXPECT_EQ(view.log, (QStringList{u("error ") + saveError, unsaved}));
            EXPECT_FALSE(fresh.recordSaved());
        }
        EXPECT_EQ(view.record, finished) << "the summary is not appended twice";

        // Once the program may end, a further request (the close that ending brings) neither
        // asks nor saves again.
        view.log.clear();
        // A further request after leaving has been allowed neither asks nor saves.
        EXPECT_TRUE(fresh.requestEnd());
        EXPECT_TRUE(view.log.isEmpty());
        QFile::remove(base.file(u("job")));
    }
}

TEST_F(DrillSessionTest, RequestArrivingWhileTheEndQuestionIsOpenIsRefused) {
    logIn(kTimed, u("60"));
    startPress();
    answer(true);
    bool nested = true;
    // The nested request runs while the end question is open and must return false.
    view.whileConfirmOpen = [&] { nested = session.requestEnd(); };
    view.confirmAnswers = {true};
    view.log.clear();
    EXPECT_TRUE(session.requestEnd());
    EXPECT_FALSE(nested);
    EXPECT_EQ(view.count(u("confirm")), 1);
    EXPECT_EQ(view.count(u("line 训练时间为：")), 1);
    // Only one confirmation, one summary and one save; no record with the next number is made.
    EXPECT_FALSE(base.exists(u("job/2003-5-12-第2次.xl")));
    EXPECT_EQ(base.read(u(kRecord)), joinRows(view.record));
}

TEST_F(DrillSessionTest, SoundThatCannotBeOpenedIsReportedOnceAfterTheStep) {
    logIn(kFixed, u("50"));
    const QString wrongSound0 = base.path() + u("/sound/c0.wav");
    const QString wrongSound1 = base.path() + u("/sound/c1.wav");
    // Both wrong-answer sounds fail to open.
    view.failingSounds = {wrongSound0, wrongSound1};
    startPress();
    for (int i = 0; i < 6; ++i) answer(false);
    EXPECT_EQ(session.state().CountDone, 6) << "a failed sound does not stop the step";
    EXPECT_EQ(view.record.size(), 7);
    const int errors = view.count(u("error "));
    // Six wrong answers with two failing sounds give at least one error and at most two.
    EXPECT_GE(errors, 1);
    EXPECT_LE(errors, 2);
    // Each report follows its step's next question.
    const int firstError = view.firstIndex(u("error "));
    // The first error comes right after the question shown after its step.
    EXPECT_EQ(view.log.at(firstError - 1).left(9), u("question "));
}

TEST_F(DrillSessionTest, LettersAreRefusedWithABeep) {
    struct Case {
        QChar key;
        bool refused;
    };
    // é is a letter in Unicode but passes, so the refusal checked here covers the ASCII letters a
    // and Z only; digits, '.' and '-' pass too.
    for (const Case& c : {Case{QLatin1Char('a'), true}, Case{QLatin1Char('Z'), true},
                          Case{QLatin1Char('7'), false}, Case{QLatin1Char('.'), false},
                          Case{QChar(0x00E9), false}, Case{QLatin1Char('-'), false}}) {
        SCOPED_TRACE(QString(c.key).toStdString());
        view.log.clear();
        QChar key = c.key;
        session.filterAnswerKey(key);
        // A refused key is set to the null character.
        EXPECT_EQ(key.isNull(), c.refused);
        EXPECT_EQ(view.log, c.refused ? QStringList{u("beep")} : QStringList{});
    }
}

// The pupil step at log-in decides the record's folder and the review's records; stopping
// there changes nothing; a pupil's folder is made at the save, and a link at its name fails
// the save without losing the record.
TEST_F(ReviewLogInTest, PupilStepDecidesWhereRecordAndReviewGo) {
    writeEarlierRecord(1, {{"1+1=", 3, false}});
    // The pupil's folder has a wrong 2+2 from the day before, and a record already exists for the
    // session's day, so the pupil's new record takes number 2.
    base.write(u("job/小明/2003-5-11-第1次.xl"), countRecord({{"2+2=", 5, false}}, 9));
    base.write(u("job/小明/2003-5-12-第1次.xl"), countRecord({{"3+3=", 6, true}}, 9));
    struct Case {
        const char* name;
        std::optional<QString> folder;  // nullopt: the step stops the log-in
        QStringList reviewed;
        QString record;
    };
    const QString pupilFolder = base.file(u("job/小明"));
    // Both "no step" and "stopped" have no folder. The difference is that "no step" never sets a
    // step, while "stopped" has a step that returns nothing.
    const Case cases[] = {
        {"no step", std::nullopt, {u("1+1=")}, base.file(u(kRecord))},
        {"job folder", base.file(u("job")), {u("1+1=")}, base.file(u(kRecord))},
        {"pupil", pupilFolder, {u("2+2=")}, pupilFolder + u("/2003-5-12-第2次.xl")},
        {"stopped", std::nullopt, {}, base.file(u(kRecord))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = FakeDrillView{};
        view.rangeTexts = QStringList(kReviewRangeIndex + 1, u("other"));
        DrillSession fresh(view);
        fresh.start(base.path(), QDate(2003, 5, 12));
        int asked = 0;
        // Every case except "no step" sets a step that counts how often it is called.
        if (std::string_view(c.name) != "no step")
            fresh.setPupilStep([&] {
                ++asked;
                return c.folder;
            });
        fresh.chooseRange(kReviewRangeIndex);
        fresh.chooseMode(kFixed);
        view.amount = u("1");
        fresh.chooseAmount(0);
        view.log.clear();
        fresh.logIn();
        EXPECT_EQ(texts(fresh.questions()), c.reviewed);
        EXPECT_EQ(fresh.state().RecordPath, c.record);
        // A stopped log-in calls the step once and leaves the log and the screen unchanged.
        if (c.reviewed.isEmpty()) {
            EXPECT_EQ(asked, 1);
            EXPECT_TRUE(view.log.isEmpty()) << "stopped with nothing changed";
            EXPECT_TRUE(view.controlPanelVisible);
        }
    }
}

TEST_F(DrillSessionTest, PupilsFolderIsMadeAtTheSaveAndALinkThereFailsIt) {
    const QString folder = base.file(u("job/小明"));
    const QString record = folder + u("/2003-5-12-第1次.xl");
    TempBase elsewhere;
    // Makes a link to another temporary folder at the name the pupil's folder would use.
    QFile::link(elsewhere.path(), folder);
    session.setPupilStep([&] { return std::optional<QString>(folder); });
    logIn(kTimed, u("1"));
    startPress();
    answer(true);
    // The clock's ending saves: the link is refused and the record stays on screen.
    EXPECT_EQ(errorOf([&] { tick(); }), u("Cannot create file ") + record);
    // The save does not follow the link, so nothing is written into the linked folder.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_FALSE(session.recordSaved());
    const Rows finished = view.record;
    ASSERT_FALSE(finished.isEmpty());
    // With the link gone the end button's save makes the folder and keeps the record.
    QFile::remove(folder);
    EXPECT_TRUE(session.requestEnd());
    EXPECT_EQ(base.read(u("job/小明/2003-5-12-第1次.xl")), joinRows(finished));
    // The folder made by the save gets owner-only read, write and search rights.
    EXPECT_EQ(QFile::permissions(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser);
    // The record goes into the pupil's folder, not directly under job.
    EXPECT_FALSE(base.exists(u(kRecord)));
}

}  // namespace
}  // namespace numora::test

namespace numora::test {
namespace {

// What a finished drill hands on: every judged answer as it came, and the figures of the
// record's summary; the start press is no answer.
TEST_F(DrillSessionTest, FinishedDrillHoldsEachJudgedAnswerAndTheSummaryFigures) {
    QList<std::pair<int, AnsweredQuestion>> heard;
    std::optional<FinishedDrill> finished;
    // The answer hook gets the answer's number, starting at 1, for each judged answer as it is
    // judged.
    session.setAnswerHook([&](int n, const AnsweredQuestion& a) { heard.append({n, a}); });
    session.setFinishedHook([&](const FinishedDrill& d) { finished = d; });
    logIn(kFixed, u("3"));
    const QUuid id = session.drill().id;
    EXPECT_FALSE(id.isNull()) << "made at log-in";
    startPress();
    EXPECT_TRUE(heard.isEmpty());
    const QString firstQuestion = fromGbk(view.question);
    answer(true);
    // Two ticks between the first and second answers put the second answer at 2 to 3 seconds on
    // the drill's clock.
    tick(2);
    answer(false);
    // Leading blanks still convert to the expected value, so this answer is right, and it is kept
    // as typed.
    const QString padded =
        u("  ") + QString::number(static_cast<int>(session.state().ExpectedAnswer));
    answer(padded);
    EXPECT_FALSE(finished) << "not before the record is saved";
    // The tick after the third answer ends the drill and saves it, and only then is the finished
    // hook called.
    tick();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->id, id);
    EXPECT_FALSE(finished->timed);
    EXPECT_EQ(finished->amount, 3);
    EXPECT_EQ(finished->answered, 3);
    EXPECT_EQ(finished->correct, 2);
    EXPECT_EQ(finished->seconds, 3);
    EXPECT_EQ(finished->rangeTitle, u("二年级"));
    EXPECT_TRUE(finished->startedAt.isValid());
    ASSERT_EQ(finished->answers.size(), 3);
    EXPECT_EQ(finished->answers[0].question, firstQuestion);
    EXPECT_TRUE(finished->answers[0].right);
    EXPECT_FALSE(finished->answers[1].right);
    EXPECT_EQ(finished->answers[2].typed, padded) << "as typed";
    EXPECT_TRUE(finished->answers[2].right);
    // On the drill's clock: the first before any tick, the second after two.
    EXPECT_LT(finished->answers[0].seconds, 1.0);
    EXPECT_GE(finished->answers[1].seconds, 2.0);
    EXPECT_LT(finished->answers[1].seconds, 3.0);
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard[0].first, 1);
    EXPECT_EQ(heard[2].first, 3);
    EXPECT_EQ(heard[1].second.typed, finished->answers[1].typed);
}

// Two pupils' sessions with the same lists and seed see the same questions in the same
// order, whatever they answer; another seed gives another order.
TEST_F(DrillSessionTest, SameListsAndSeedGiveTheSameQuestions) {
    Rows questions, answers;
    // Fifty different questions, so two orders of twenty from different seeds are very unlikely to
    // be the same.
    for (int k = 1; k <= 50; ++k) {
        questions << QByteArray::number(k) + "*2=";
        answers << QByteArray::number(2 * k);
    }
    const auto play = [&](uint32_t seed, bool allRight) {
        FakeDrillView v;
        DrillSession s(v);
        s.start(base.path(), QDate(2003, 5, 12));
        s.useLists(questions, answers);
        s.seedRandom(seed);
        s.chooseRange(0);
        s.chooseMode(kFixed);
        v.amount = u("20");
        s.chooseAmount(0);
        s.logIn();
        s.answer();  // the start press
        QList<QByteArray> shown;
        for (int i = 0; i < 20; ++i) {
            shown << v.question;
            const auto expected = static_cast<int>(s.state().ExpectedAnswer);
            // When allRight is false, answers at even positions are one too large.
            v.answerBox = QString::number(allRight || i % 2 ? expected : expected + 1);
            s.answer();
        }
        return shown;
    };
    const QList<QByteArray> first = play(123456789u, true);
    // The same seed gives the same questions whatever is answered, so a wrong answer uses no extra
    // random draw.
    EXPECT_EQ(play(123456789u, false), first);
    EXPECT_NE(play(987654321u, true), first);
    for (const QByteArray& q : first) EXPECT_TRUE(questions.contains(q)) << "from the given lists";
}

// A timed drill follows an outside clock: brought forward to it, ended at the amount.
TEST_F(DrillSessionTest, TimedDrillFollowsAnOutsideClockAndEndsAtTheAmount) {
    logIn(kTimed, u("60"));
    // Before the start press, syncClock is ignored.
    session.syncClock(5);
    EXPECT_EQ(session.state().TimedElapsed, 0) << "not before the start press";
    startPress();
    session.syncClock(10);
    EXPECT_EQ(session.state().TimedElapsed, 10);
    EXPECT_EQ(view.labels[Label::RemainingValue], u("50秒"));
    // A time earlier than the elapsed time is ignored.
    session.syncClock(4);
    EXPECT_EQ(session.state().TimedElapsed, 10) << "never back";
    // A time past the amount stops the elapsed time at 60, ends the drill, saves it and announces
    // it once.
    session.syncClock(500);
    EXPECT_EQ(session.state().TimedElapsed, 60);
    EXPECT_TRUE(session.recordSaved());
    EXPECT_EQ(view.count(u("announce")), 1);
}

TEST_F(DrillSessionTest, EndNowEndsARunningDrillOnceAndNothingElse) {
    logIn(kFixed, u("10"));
    // Before the start press, endNow finishes nothing.
    session.endNow();
    EXPECT_FALSE(session.recordFinished()) << "not started yet";
    startPress();
    answer(true);
    session.endNow();
    // A second endNow neither saves nor announces again.
    session.endNow();
    EXPECT_TRUE(session.recordSaved());
    EXPECT_EQ(view.count(u("announce")), 1);
}

}  // namespace
}  // namespace numora::test
