// The teacher's console against the real server: the log-in, the class table kept fresh by the
// server's notices, the class's wrong questions by each pupil's latest answer, and the export.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScreen>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "net/net_client.h"
#include "net/server_calls.h"
#include "platform/dialogs.h"
#include "server_support.h"
#include "teacher/teacher_console.h"
#include "teacher/teacher_window.h"

using namespace numora;
using namespace numora::servertest;

namespace {

const QString kDb = QStringLiteral("t_teacher");
const QString kClass = QString::fromUtf8("三年级二班");
const QString kTeacher = QStringLiteral("teacher_t");
const QString kTeacherPassword = QStringLiteral("s3cret;pw");

bool waitFor(QSignalSpy& spy, int count = 1, int milliseconds = 15000) {
    while (spy.size() < count)
        if (!spy.wait(milliseconds)) return false;
    return true;
}

net::ServerSettings teacherSettings(const QString& user = kTeacher,
                                    const QString& password = kTeacherPassword) {
    net::ServerSettings s = pupilSettings(kDb, QString());
    s.user = user;
    s.password = password;
    return s;
}

// A drill whose answers are (question, right) pairs, started at the given moment.
net::DrillSubmission drill(const QString& className, const QString& pupil, const QDateTime& start,
                           const QList<QPair<QString, bool>>& answers) {
    net::DrillSubmission d;
    d.id = QUuid::createUuid();
    d.className = className;
    d.pupil = pupil;
    d.startedAt = start;
    d.rangeTitle = QString::fromUtf8("1、20以内加法");
    d.mode = net::DrillMode::Timed;
    d.amount = 60;
    d.seconds = 60;
    for (const auto& [question, right] : answers) {
        d.answers.append({question, right ? QStringLiteral("1") : QStringLiteral("0"), right,
                          1.0 + d.answers.size()});
        ++d.answered;
        if (right) ++d.correct;
    }
    return d;
}

// The save dialog's answer, and what it was offered.
class ScriptedDialogs : public Dialogs {
  public:
    QString answer;
    SaveDialogState offered;

    void errorBox(const QString&) override { ADD_FAILURE() << "error box"; }
    ModalResult messageDlg(const QString&, MsgKind, int, MsgButton, MsgButton) override {
        return ModalResult::None;
    }
    ModalResult systemInfoYesNo(const QString&, const QString&) override {
        return ModalResult::None;
    }
    QString inputBox(const QString&, const QString&, const QString& text) override { return text; }
    bool openFile(OpenDialogState&) override { return false; }
    PupilDialogResult choosePupil(const PupilDialogState&) override {
        ADD_FAILURE() << "pupil dialog";
        return {};
    }
    bool saveFile(SaveDialogState& state) override {
        offered = state;
        state.fileName = answer;
        return true;
    }
};

class TeacherConsoleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        createNumoraDatabase(kDb);
        const AdminRun add = runAdmin(kDb, {QStringLiteral("add-teacher"), kTeacher},
                                      kTeacherPassword.toUtf8() + '\n');
        ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    }

    // Logs the console in and shows the class; the table as first fetched.
    void logInAndChoose(teacher::TeacherConsole& console) {
        QSignalSpy in(&console, &teacher::TeacherConsole::loggedIn);
        QSignalSpy failed(&console, &teacher::TeacherConsole::logInFailed);
        console.logIn(teacherSettings());
        ASSERT_TRUE(waitFor(in)) << (failed.isEmpty()
                                         ? std::string("no answer")
                                         : failed.first().at(0).toString().toStdString());
        EXPECT_TRUE(console.classes().contains(kClass));
        QSignalSpy table(&console, &teacher::TeacherConsole::tableUpdated);
        console.chooseClass(kClass);
        ASSERT_TRUE(waitFor(table));
    }

    void submit(const net::DrillSubmission& d) {
        QSqlDatabase db =
            connect(QStringLiteral("submit"), kDb, QStringLiteral("numora_pupil"), pupilPassword());
        const net::SubmitResult r = net::submitDrill(db, d);
        db = QSqlDatabase();
        disconnect(QStringLiteral("submit"));
        ASSERT_EQ(r.outcome, net::SubmitOutcome::Stored) << r.message.toStdString();
    }
};

}  // namespace

TEST_F(TeacherConsoleTest, LogInRefusedWithoutShowingThePassword) {
    struct Case {
        const char* what;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", kTeacher, QStringLiteral("wrong;pw-1234")},
        // The pupils' role connects but reads no teacher's view.
        {"pupils' role", QStringLiteral("numora_pupil"), pupilPassword()},
    };
    for (const Case& c : cases) {
        teacher::TeacherConsole console;
        QSignalSpy in(&console, &teacher::TeacherConsole::loggedIn);
        QSignalSpy failed(&console, &teacher::TeacherConsole::logInFailed);
        console.logIn(teacherSettings(c.user, c.password));
        ASSERT_TRUE(waitFor(failed)) << c.what;
        const QString error = failed.first().at(0).toString();
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(error.contains(c.password)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(in.isEmpty()) << c.what;
        EXPECT_FALSE(console.isLoggedIn()) << c.what;
    }
}

TEST_F(TeacherConsoleTest, TableUpdatedWithinASecondOfASubmission) {
    teacher::TeacherConsole console;
    ASSERT_NO_FATAL_FAILURE(logInAndChoose(console));
    ScriptedDialogs dialogs;
    teacher::TeacherWindow window(&console, &dialogs);
    // Opened on a small screen (the offscreen one has 800 x 600), the window is no larger
    // than the screen, or than what its layout needs where the screen is narrower.
    const QSize screen = window.screen()->availableGeometry().size();
    EXPECT_LE(window.width(), std::max(screen.width(), window.minimumSizeHint().width()));
    EXPECT_LE(window.height(), std::max(screen.height(), window.minimumSizeHint().height()));
    const int before = console.table()->rowCount();

    // A pupil's program submits as it does after a drill: through its own network thread.
    QTemporaryDir dir;
    net::NetClient pupil(pupilSettings(kDb, kClass), dir.filePath(QStringLiteral("outbox")),
                         QString());
    QSignalSpy stored(&pupil, &net::NetClient::drillStored);
    pupil.start();
    pupil.submitDrill(drill(kClass, QString::fromUtf8("小红"), QDateTime::currentDateTime(),
                            {{QStringLiteral("9+9="), true}, {QStringLiteral("8+8="), false}}));
    ASSERT_TRUE(waitFor(stored));
    // The commit came before the pupil's program heard back; from then on, 1 s at most.
    QElapsedTimer clock;
    clock.start();
    while (console.table()->rowCount() == before && clock.elapsed() < 1000) QTest::qWait(10);
    EXPECT_EQ(console.table()->rowCount(), before + 1)
        << "the table did not change within " << clock.elapsed() << " ms";
    // The window's view shows it, and the wrong questions followed.
    EXPECT_EQ(window.tableProxy()->rowCount(), before + 1);
    for (int waited = 0; console.wrongQuestions()->rowCount() == 0 && waited < 5000; waited += 10)
        QTest::qWait(10);
    bool found = false;
    for (int r = 0; r < console.wrongQuestions()->rowCount(); ++r)
        found = found || console.wrongQuestions()
                                 ->index(r, teacher::WrongQuestionsModel::Question)
                                 .data()
                                 .toString() == QStringLiteral("8+8=");
    EXPECT_TRUE(found);
}

TEST_F(TeacherConsoleTest, WrongQuestionsRankedByEachPupilsLatestAnswer) {
    const QString wrongDb = QStringLiteral("t_teacher_wrong");
    createNumoraDatabase(wrongDb);
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-2);
    const QString ming = QString::fromUtf8("小明"), hong = QString::fromUtf8("小红");
    const QString formula = QStringLiteral("=1+1"), gang = QString::fromUtf8("小刚");
    const QList<net::DrillSubmission> drills = {
        // 小明: 1+1 wrong, then right in a later drill; 2+2 stays wrong.
        drill(kClass, ming, t0, {{"1+1=", false}, {"2+2=", false}, {"3+3=", true}}),
        drill(kClass, ming, t0.addSecs(3600), {{"1+1=", true}}),
        // 小红: within one drill the later answer decides (2+2 right, then wrong).
        drill(kClass, hong, t0, {{"1+1=", false}, {"3+3=", false}}),
        drill(kClass, hong, t0.addSecs(7200), {{"3+3=", true}, {"2+2=", true}, {"2+2=", false}}),
        // =1+1: the drill started later decides, not the one submitted later.
        drill(kClass, formula, t0.addSecs(3600), {{"1+1=", true}}),
        drill(kClass, formula, t0, {{"1+1=", false}}),
        // Another class's pupil counts for that class only.
        drill(QString::fromUtf8("三年级一班"), gang, t0, {{"2+2=", false}, {"5+5=", false}}),
    };
    for (const net::DrillSubmission& d : drills) {
        QSqlDatabase db = connect(QStringLiteral("submit"), wrongDb, QStringLiteral("numora_pupil"),
                                  pupilPassword());
        const net::SubmitResult r = net::submitDrill(db, d);
        db = QSqlDatabase();
        disconnect(QStringLiteral("submit"));
        ASSERT_EQ(r.outcome, net::SubmitOutcome::Stored) << r.message.toStdString();
    }
    const AdminRun add = runAdmin(wrongDb, {QStringLiteral("add-teacher"), kTeacher},
                                  kTeacherPassword.toUtf8() + '\n');
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();

    // Through the console, as a teacher.
    teacher::TeacherConsole console;
    net::ServerSettings s = teacherSettings();
    s.dbname = wrongDb;
    QSignalSpy in(&console, &teacher::TeacherConsole::loggedIn);
    console.logIn(s);
    ASSERT_TRUE(waitFor(in));
    QSignalSpy table(&console, &teacher::TeacherConsole::tableUpdated);
    console.chooseClass(kClass);
    ASSERT_TRUE(waitFor(table));
    // The wrong questions come right after the table, on the same thread.
    for (int waited = 0; console.wrongQuestions()->rowCount() == 0 && waited < 5000; waited += 10)
        QTest::qWait(10);
    ASSERT_EQ(console.wrongQuestions()->rowCount(), 2);
    const teacher::WrongQuestionsModel* m = console.wrongQuestions();
    using C = teacher::WrongQuestionsModel;
    const auto row = [m](int r) {
        return QStringList{
            m->index(r, C::Rank).data().toString(), m->index(r, C::Question).data().toString(),
            m->index(r, C::Wrong).data().toString(), m->index(r, C::Answered).data().toString()}
            .join(QLatin1Char('|'))
            .toStdString();
    };
    // 2+2: 小明 and 小红 wrong; 1+1: 小红 wrong of three; 3+3: nobody wrong now.
    EXPECT_EQ(row(0), "1|2+2=|2|2");
    EXPECT_EQ(row(1), "2|1+1=|1|3");

    // The export of the class's table: the viewer's CSV format, written to the path chosen in
    // a save dialog that starts in the documents folder.
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    dialogs.answer = dir.filePath(QString::fromUtf8("成绩汇总.csv"));
    teacher::TeacherWindow window(&console, &dialogs);
    window.exportTable();
    EXPECT_EQ(dialogs.offered.initialDir, teacher::TeacherWindow::exportFolder());
    EXPECT_EQ(dialogs.offered.fileName, QString::fromUtf8("成绩汇总.csv"));
    const QByteArray csv = readFileBytes(dialogs.answer);
    const auto day = [](const QDateTime& t) { return t.toLocalTime().date(); };
    const auto name = [](const QDate& d, int n) {
        return QStringLiteral("%1-%2-%3-").arg(d.year()).arg(d.month()).arg(d.day()) +
               QString::fromUtf8("第%1次").arg(n);
    };
    const QDate d0 = day(t0), d1 = day(t0.addSecs(3600)), d2 = day(t0.addSecs(7200));
    const auto line = [](const QString& pupil, const QString& record, const QDate& date,
                         int answered, int correct, const QString& percent,
                         const QString& perMinute) {
        return QString::fromUtf8("%1,%2,%3,定时,60,%4,%5,%6,60,%7\r\n")
            .arg(pupil, record, date.toString(QStringLiteral("yyyy-MM-dd")))
            .arg(answered)
            .arg(correct)
            .arg(percent, perMinute);
    };
    QString expected = QString::fromUtf8(
        "\xEF\xBB\xBF文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,"
        "每分钟题数\r\n");
    // By pupil (=1+1 first, kept as text with a leading '), then start.
    expected += line("'=1+1", name(d0, 1), d0, 1, 0, "0.0", "1.0");
    expected += line("'=1+1", name(d1, d1 == d0 ? 2 : 1), d1, 1, 1, "100.0", "1.0");
    expected += line(ming, name(d0, 1), d0, 3, 1, "33.3", "3.0");
    expected += line(ming, name(d1, d1 == d0 ? 2 : 1), d1, 1, 1, "100.0", "1.0");
    expected += line(hong, name(d0, 1), d0, 2, 0, "0.0", "2.0");
    expected += line(hong, name(d2, d2 == d0 ? 2 : 1), d2, 3, 2, "66.7", "3.0");
    EXPECT_EQ(QString::fromUtf8(csv).toStdString(), expected.toStdString());

    // The window's table sorts rates as numbers (as text, "66.7" would come before "100.0").
    QSortFilterProxyModel* view = window.tableProxy();
    view->sort(teacher::ClassTableModel::Percent, Qt::DescendingOrder);
    QStringList percents;
    for (int r = 0; r < view->rowCount(); ++r)
        percents << view->index(r, teacher::ClassTableModel::Percent).data().toString();
    EXPECT_EQ(percents.join(QLatin1Char(' ')).toStdString(), "100.0 100.0 66.7 33.3 0.0 0.0");
}

TEST_F(TeacherConsoleTest, RosterImportedThroughTheConsole) {
    teacher::TeacherConsole console;
    ASSERT_NO_FATAL_FAILURE(logInAndChoose(console));
    const QString newClass = QString::fromUtf8("四年级一班");
    QSignalSpy imported(&console, &teacher::TeacherConsole::rosterImported);
    QSignalSpy classes(&console, &teacher::TeacherConsole::classesChanged);
    console.importRoster(
        {{2, newClass, QString::fromUtf8("王芳")}, {3, kClass, QString::fromUtf8("小明")}});
    ASSERT_TRUE(waitFor(imported));
    EXPECT_EQ(imported.first().at(0).toInt(), 1);  // added
    EXPECT_EQ(imported.first().at(1).toInt(), 1);  // already on the roster
    // The class list follows.
    ASSERT_TRUE(waitFor(classes));
    EXPECT_TRUE(console.classes().contains(newClass));
}
