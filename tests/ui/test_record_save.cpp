/*
 * Checks the record a drill leaves under job. The expected lines are built from GBK byte constants
 * and compared with the written file as hex, so a mismatch shows the differing bytes.
 * RecordSaveTest makes the form in SetUp over a one-question bank and drives it through the
 * handlers a user triggers: startDrill logs in and starts, answer submits a typed answer, and tick
 * runs one timer tick. Further cases cover an end press mid drill, a record name taken meanwhile
 * by another run, and saves that fail. A failed save reports once, keeps the record on screen and
 * saves it when the program is left.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "base/text.h"
#include "drill/drill_state.h"
#include "files/rows.h"
#include "ui/ui_support.h"
#include "widgets/flat_style.h"

namespace numora {
namespace {

// GBK bytes of the record's characters.
const QByteArray kDi("\xB5\xDA");      // 第
const QByteArray kTi("\xCC\xE2");      // 题
const QByteArray kRight("\xA1\xCC");   // √
const QByteArray kWrong("\xA1\xC1");   // ×
const QByteArray kTimes("\xA1\xC1");   // × in the question
const QByteArray kSecond("\xC3\xEB");  // 秒
const QByteArray kDao("\xB5\xC0");     // 道
const QByteArray kColon("\xA3\xBA");   // ：
const QByteArray kBlanks("    ");
const QByteArray kTrainTime("\xD1\xB5\xC1\xB7\xCA\xB1\xBC\xE4\xCE\xAA");   // 训练时间为
const QByteArray kTrainCount("\xD1\xB5\xC1\xB7\xCC\xE2\xCA\xFD\xCE\xAA");  // 训练题数为
const QByteArray kDoneCount("\xCD\xEA\xB3\xC9\xCC\xE2\xCA\xFD\xCE\xAA");   // 完成题数为
const QByteArray kDoneTime("\xCD\xEA\xB3\xC9\xCA\xB1\xBC\xE4\xCE\xAA");    // 完成时间为
const QByteArray kRightCount("\xD5\xFD\xC8\xB7\xCC\xE2\xCA\xFD\xCE\xAA");  // 正确题数为

const QByteArray kQuestion = "3" + kTimes + "5=";  // the bank's one question, answer 15

// Builds one answer line from the typed answer as the record writes it; answerLine(2, "14", false)
// gives 2 between kDi and kTi, blanks, the question, 14, blanks and kWrong.
QByteArray answerLine(int n, const char* answer, bool right) {
    return kDi + QByteArray::number(n) + kTi + kBlanks + kQuestion + answer + kBlanks +
           (right ? kRight : kWrong);
}

// Joins lines the way the file holds them.
QByteArray fileBytes(const Rows& lines) {
    QByteArray out;
    for (const QByteArray& line : lines) out += line + "\r\n";
    return out;
}

// Unlike PupilWindowTest, the form is made in SetUp, so each test begins straight with startDrill.
class RecordSaveTest : public test::FormTest {
  protected:
    // A bank of one question, so every draw gives the same one whatever the generator does.
    void SetUp() override {
        FormTest::SetUp();
        writeBank(QStringLiteral("make"), {kQuestion}, {"15"});
        makeForm();
    }

    // Chooses the self-made bank, the mode and a custom amount as the user does, logs in
    // and presses start.
    void startDrill(int mode, const QString& amount) {
        TForm1& f = *form;
        // Setting an index by code does not emit activated, so each change handler is called
        // directly after it.
        f.controls.FlatComboBox1->setCurrentIndex(0);
        f.FlatComboBox1Change();
        f.controls.FlatComboBox2->setCurrentIndex(mode);
        f.FlatComboBox2Change();
        // Queued before FlatButton6Click, which asks for the custom amount; FlatButton1Click is
        // then the log-in press.
        dialogs.inputAnswers.push_back(amount);
        f.FlatButton6Click();
        f.FlatButton1Click();
        // isVisibleTo(&f) ignores whether the form itself is shown on screen.
        ASSERT_TRUE(f.ui.Panel1->isVisibleTo(&f));
        // The first FlatButton5 press starts the drill and the clock; later presses, made through
        // answer, submit answers.
        f.FlatButton5Click();
        ASSERT_TRUE(f.Timer1.isActive());
    }
    void answer(const char* text) {
        form->training.FlatEdit2->setText(QString::fromLatin1(text));
        form->FlatButton5Click();
    }
    // One clock tick as the timer delivers it (through the handler guard).
    void tick() {
        form->guarded([this] { form->Timer1Timer(); });
    }

    // n is the run number in the file name; the save moves to the next number when the first is
    // taken.
    QString recordPath(int n) const { return base.path() + u("/job/2003-5-12-第%1次.xl").arg(n); }
    QByteArray readFile(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden entries are listed too, so a hidden leftover would be seen.
    QStringList jobEntries() const {
        return QDir(base.file(QStringLiteral("job")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(RecordSaveTest, FixedCountDrillSavesRecordByteForByte) {
    startDrill(1, QStringLiteral("2"));
    tick();
    answer("15");
    answer("14");
    tick();  // both questions answered: the clock ends the drill

    // Fixed count 2: two answer lines, then the target count, 2 seconds for the two ticks, and 1
    // right answer.
    const Rows expected = {
        answerLine(1, "15", true),         answerLine(2, "14", false),
        kTrainCount + kColon + "2" + kDao, kDoneTime + kColon + "2" + kSecond,
        kRightCount + kColon + "1" + kDao,
    };
    EXPECT_EQ(readFile(recordPath(1)).toHex(' '), fileBytes(expected).toHex(' '));
    // The memo on screen holds the very lines the file does.
    EXPECT_EQ(form->training.FlatMemo1->lines(), expected);
    EXPECT_EQ(state().RecordPath, recordPath(1));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    ASSERT_EQ(dialogs.systemBoxes.size(), 1);
    EXPECT_EQ(dialogs.systemBoxes[0].text.toStdString(), std::string("训练结束！"));
    EXPECT_FALSE(form->Timer1.isActive());
}

TEST_F(RecordSaveTest, TimedDrillSavesAnswersByTheNumberRule) {
    startDrill(0, QStringLiteral("3"));
    answer("15.0");  // right, written as 15
    tick();
    answer("-2.50");  // wrong, written as -2.5
    tick();
    EXPECT_FALSE(QFileInfo::exists(recordPath(1))) << "nothing is written before the end";
    tick();

    // A timed drill of 3 seconds ends on the third tick; 15.0 is saved as 15 and -2.50 as -2.5,
    // with 2 answered, of which 1 is right.
    const Rows expected = {
        answerLine(1, "15", true),           answerLine(2, "-2.5", false),
        kTrainTime + kColon + "3" + kSecond, kDoneCount + kColon + "2" + kDao,
        kRightCount + kColon + "1" + kDao,
    };
    EXPECT_EQ(readFile(recordPath(1)).toHex(' '), fileBytes(expected).toHex(' '));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.systemBoxes.size(), 1);
}

TEST_F(RecordSaveTest, EndButtonMidDrillSavesAndEnds) {
    startDrill(1, QStringLiteral("5"));
    answer("15");
    // Yes is queued for the question the end button asks while the drill still runs.
    dialogs.messageAnswers.push_back(ModalResult::Yes);
    form->training.FlatButton4->click();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              std::string("训练还没有结束，真得要退出吗？"));
    // Saved with the planned count 5, yet with 0 seconds since no tick came, and with the one
    // right answer.
    const Rows expected = {
        answerLine(1, "15", true),
        kTrainCount + kColon + "5" + kDao,
        kDoneTime + kColon + "0" + kSecond,
        kRightCount + kColon + "1" + kDao,
    };
    EXPECT_EQ(readFile(recordPath(1)).toHex(' '), fileBytes(expected).toHex(' '));
    // The end button also leaves the program, once.
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(RecordSaveTest, FirstLineStaysWhenItIsNoStartLine) {
    startDrill(1, QStringLiteral("2"));
    // As if the start press had written no line: the first line is a real answer's.
    ASSERT_EQ(form->training.FlatMemo1->lines().size(), 1);
    form->training.FlatMemo1->deleteLine(0);
    answer("15");
    answer("15");
    tick();

    // Five lines: both answers, then the three summary lines; a first memo line that is no start
    // line is saved, not dropped.
    const Rows lines = splitRows(readFile(recordPath(1)));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], answerLine(1, "15", true));
    EXPECT_EQ(lines[1], answerLine(2, "15", true));
    EXPECT_EQ(lines[4], kRightCount + kColon + "2" + kDao);
}

TEST_F(RecordSaveTest, RecordWrittenMeanwhileByAnotherRunIsKept) {
    startDrill(1, QStringLiteral("1"));
    answer("15");
    // Another run of the program saved its record under the name chosen at start-up.
    base.write(u("job/2003-5-12-第1次.xl"), "other run\r\n");
    // The tick finds run 1 taken and saves as run 2 instead, leaving the other run's file as it
    // was.
    tick();

    EXPECT_EQ(readFile(recordPath(1)), QByteArray("other run\r\n"));
    const Rows expected = {
        answerLine(1, "15", true),
        kTrainCount + kColon + "1" + kDao,
        kDoneTime + kColon + "1" + kSecond,
        kRightCount + kColon + "1" + kDao,
    };
    EXPECT_EQ(readFile(recordPath(2)), fileBytes(expected));
    EXPECT_EQ(state().RecordPath, recordPath(2));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// ---------------------------------------------------------------- failed saves

struct SaveFailure {
    // breakIt runs after the answer and before the ending tick; repair makes the folder usable
    // again.
    const char* name;
    bool needsPermissions;  // root writes into any folder
    std::function<void(const QString& jobDir, const QString& record)> breakIt;
    std::function<void(const QString& jobDir, const QString& record)> repair;
};

// Test output names the case, not its bytes.
void PrintTo(const SaveFailure& failure, std::ostream* os) {
    *os << failure.name;
}

class FailedSaveTest : public RecordSaveTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(FailedSaveTest, ReportsKeepsRecordOnScreenAndSavesOnExit) {
    const SaveFailure& failure = GetParam();
    if (failure.needsPermissions && geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    const QString jobDir = base.file(QStringLiteral("job"));
    const QString record = recordPath(1);

    // Whatever happens, the folder is left so that the temporary program folder can go.
    struct Repair {
        const SaveFailure& failure;
        QString jobDir, record;
        // Runs even when an assertion returns early; only a folder that exists but is not writable
        // is repaired, so the missing-folder case leaves nothing to do here.
        ~Repair() {
            if (QFileInfo(jobDir).isDir() && !QFileInfo(jobDir).isWritable())
                failure.repair(jobDir, record);
        }
    } repairAtEnd{failure, jobDir, record};

    startDrill(1, QStringLiteral("1"));
    answer("15");
    failure.breakIt(jobDir, record);
    tick();

    // Exactly one error, naming the full record path.
    ASSERT_EQ(dialogs.errors.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Cannot create file %1.").arg(record).toStdString());
    const Rows expected = {
        answerLine(1, "15", true),
        kTrainCount + kColon + "1" + kDao,
        kDoneTime + kColon + "1" + kSecond,
        kRightCount + kColon + "1" + kDao,
    };
    // The finished record stays on screen although nothing was written.
    EXPECT_EQ(form->training.FlatMemo1->lines(), expected);
    EXPECT_TRUE(form->training.FlatMemo1->isVisibleTo(form.get()));
    EXPECT_FALSE(QFileInfo(record).isFile());
    EXPECT_FALSE(form->Timer1.isActive()) << "the drill ended although the save failed";

    // A late tick neither finishes the record twice nor reports again.
    tick();
    EXPECT_EQ(form->training.FlatMemo1->lines(), expected);
    EXPECT_EQ(dialogs.errors.size(), 1);

    // Once the folder is usable again, leaving the program saves the record.
    failure.repair(jobDir, record);
    // FlatButton4 now saves on the way out, with no second error, and the job folder ends up
    // holding only the record.
    form->training.FlatButton4->click();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(readFile(record), fileBytes(expected));
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(jobEntries(), QStringList{QFileInfo(record).fileName()}) << "no temporary file left";
}

// Two failures, each named by the last argument, so the test names read MissingJobFolder and
// ReadOnlyJobFolder.
INSTANTIATE_TEST_SUITE_P(
    RecordSave, FailedSaveTest,
    ::testing::Values(SaveFailure{
                          "MissingJobFolder", false,
                          [](const QString& jobDir, const QString&) {
                              // The whole folder goes, so the save finds no place to create the
                              // file.
                              ASSERT_TRUE(QDir(jobDir).removeRecursively());
                          },
                          [](const QString& jobDir, const QString&) { QDir().mkpath(jobDir); }},
                      SaveFailure{"ReadOnlyJobFolder", true,
                                  [](const QString& jobDir, const QString&) {
                                      // The owner may list and enter the folder but not write to
                                      // it, so no file can be created in it.
                                      QFile::setPermissions(
                                          jobDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                                  },
                                  [](const QString& jobDir, const QString&) {
                                      QFile::setPermissions(jobDir, QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
                                  }}),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

// A write that stops part-way (here: the file size limit) leaves neither a shortened record
// nor a temporary file behind.
TEST_F(RecordSaveTest, WriteFailingPartWayLeavesNoFile) {
    startDrill(1, QStringLiteral("1"));
    answer("15");

    // The old limit is kept so it can be restored right after the tick, before any check can
    // return early.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, passing the limit makes the write fail instead of ending the test
    // process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 40;  // the record is longer
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    tick();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    const QString record = recordPath(1);
    EXPECT_EQ(dialogs.errors.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Cannot create file %1.").arg(record).toStdString());
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(jobEntries().isEmpty()) << jobEntries().join(QLatin1Char(' ')).toStdString();
    // The memo still holds all four lines: one answer and three summary lines.
    EXPECT_EQ(form->training.FlatMemo1->lines().size(), 4);
}

}  // namespace
}  // namespace numora
