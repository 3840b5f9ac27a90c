// The record viewer: its button opens a record on the query screen and closes it again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/tform1.h"
#include "base/text.h"
#include "drill/drill_state.h"
#include "files/viewer_text.h"
#include "ui_support.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

// Caption of the viewer button while no record is shown. kViewerOpen below is its caption while a
// record is shown, as the tests check after each open and close.
const char* const kViewerClosed = "查      询";
const char* const kViewerOpen = "关      闭";

// What the user sees of the viewer: caption, screens, file name and text.
struct Seen {
    // The fields are compared all at once, so a test can state that a press changed only the label
    // and the text.
    QString caption;
    // Each flag is true when that panel's own hidden flag is off. isHidden is used rather than
    // isVisible, so the value does not depend on whether a parent is showing.
    bool welcome, query, editor, info;
    QString label, text;
    // Needed by EXPECT_EQ on two Seen values.
    bool operator==(const Seen& o) const {
        return caption == o.caption && welcome == o.welcome && query == o.query &&
               editor == o.editor && info == o.info && label == o.label && text == o.text;
    }
};

// gtest calls this to print a Seen in a failure message. The text is cut to 60 characters, so a 16
// MiB memo does not flood the output.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{caption \"" << s.caption.toStdString() << "\", welcome " << s.welcome << ", query "
        << s.query << ", editor " << s.editor << ", info " << s.info << ", label \""
        << s.label.toStdString() << "\", text \"" << s.text.left(60).toStdString() << "\"}";
}

class ViewerTest : public FormTest {
  protected:
    // The window is shown and exposed before any test, because press asserts that the button is
    // visible and QTest clicks go to on-screen widgets.
    void SetUp() override {
        FormTest::SetUp();
        makeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Presses the viewer button with the dialog answering the given file (nullopt: Cancel).
    void press(const std::optional<QString>& chosen = std::nullopt) {
        // With no answer queued, FakeDialogs::openFile finds its queue empty and returns false,
        // which the form treats as Cancel.
        if (chosen) dialogs.openAnswers.push_back(*chosen);
        ASSERT_TRUE(form->controls.FlatButton7->isVisible());
        QTest::mouseClick(form->controls.FlatButton7, Qt::LeftButton);
        // A press that closes the viewer shows no dialog and leaves the answer queued. Clearing
        // the queue keeps that answer from being taken by a later press.
        dialogs.openAnswers.clear();
    }

    // Writes the bytes under job/ in the temporary folder and returns the absolute path that the
    // dialog will hand back.
    QString record(const char* name, const QByteArray& bytes) {
        const QString relative = QStringLiteral("job/") + QString::fromUtf8(name);
        base.write(relative, bytes);
        return base.file(relative);
    }

    Seen seen() const {
        const TForm1& f = *form;
        return {f.controls.FlatButton7->text(),  !f.ui.FlatPanel2->isHidden(),
                !f.ui.FlatPanel3->isHidden(),    !f.ui.FlatPanel4->isHidden(),
                !f.ui.FlatPanel5->isHidden(),    f.query.Label8->text(),
                f.query.FlatMemo2->toPlainText()};
    }
};

TEST_F(ViewerTest, OpensTheChosenRecordAndClosesIt) {
    // The record is written in GBK with CR LF line ends.
    const QString path =
        record("2003年5月12日-1.xl", gbk("第1题    3×5=15    √\r\n第2题    7+8=14    ×\r\n"));
    EXPECT_EQ(form->controls.FlatButton7->text(), u("查    询"));
    press(path);

    // One press while the viewer is closed shows exactly one open dialog.
    ASSERT_EQ(dialogs.openDialogs.size(), 1);
    // Taken together, these two checks tie the drill state's BaseDir to the temporary folder.
    EXPECT_EQ(dialogs.openDialogs[0].initialDir, state().BaseDir + u("/job"));
    EXPECT_EQ(dialogs.openDialogs[0].initialDir, base.path() + u("/job"));
    EXPECT_EQ(dialogs.openDialogs[0].filter, u("训练成绩文件（*.xl）|*.xl"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();
    EXPECT_EQ(form->query.Label8->text(), u("2003年5月12日-1.xl"));
    // The GBK bytes are decoded, and each CR LF becomes a single line feed.
    EXPECT_EQ(form->query.FlatMemo2->toPlainText(),
              u("第1题    3×5=15    √\n第2题    7+8=14    ×\n"));
    EXPECT_EQ(form->controls.FlatButton7->text(), u(kViewerOpen));
    EXPECT_FALSE(form->ui.FlatPanel3->isHidden());
    EXPECT_TRUE(form->ui.FlatPanel2->isHidden());

    // Pressing while a record is shown closes it and brings the first panel back.
    press();
    EXPECT_EQ(dialogs.openDialogs.size(), 1) << "closing asks for no file";
    EXPECT_EQ(form->controls.FlatButton7->text(), u(kViewerClosed));
    EXPECT_TRUE(form->ui.FlatPanel3->isHidden());
    EXPECT_FALSE(form->ui.FlatPanel2->isHidden());
}

TEST_F(ViewerTest, DialogStartsInTheJobFolderAndOffersTheLastName) {
    const QString first = record("a.xl", "a\r\n");
    const QString second = record("b.xl", "b\r\n");
    // Dialog 0 finds no earlier file name.
    press(first);
    // The dialog may leave another folder behind; every press starts in job/ again.
    form->OpenDialog1.initialDir = u("/elsewhere");
    press();  // close
    // Dialog 1 offers first, the last file chosen. The cancel leaves that name in place, so dialog
    // 2 offers first too.
    press();  // cancelled
    form->OpenDialog1.initialDir = u("/elsewhere");
    press(second);
    press();  // close
    // Dialog 3 offers second, chosen in dialog 2.
    press(std::nullopt);

    ASSERT_EQ(dialogs.openDialogs.size(), 4);
    const QString job = base.path() + u("/job");
    // The names offered, in dialog order, as traced through the presses above.
    const QString offered[] = {QString(), first, first, second};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialogs.openDialogs[i].initialDir, job);
        EXPECT_EQ(dialogs.openDialogs[i].fileName, offered[i]);
    }
}

TEST_F(ViewerTest, CancelChangesNothing) {
    // Once at the start, once after a record was shown and closed (its text stays behind).
    const Seen start = seen();
    // A dialog cancelled at the start must leave every field of seen() unchanged.
    press();
    EXPECT_EQ(seen(), start);

    press(record("r.xl", "line\r\n"));
    press();
    const Seen closed = seen();
    ASSERT_EQ(closed.text, u("line\n"));
    press();
    EXPECT_EQ(seen(), closed);
    // The three dialogs came from the presses that were not closes.
    EXPECT_EQ(dialogs.openDialogs.size(), 3);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ViewerTest, EveryLineEndBecomesOneLineAndNulEndsTheText) {
    // CR LF, a lone CR and a lone LF each end one line, so "\n\r" and "\r\r\n" each make two line
    // ends. A NUL byte ends the text wherever it sits. The explicit length keeps the bytes after
    // an embedded NUL in the array.
    const std::pair<QByteArray, const char*> cases[] = {
        {QByteArray("a\r\nb\r\n"), "a\nb\n"},
        {QByteArray("a\rb\rc"), "a\nb\nc"},
        {QByteArray("a\nb\nc"), "a\nb\nc"},
        {QByteArray("a\n\rb"), "a\n\nb"},
        {QByteArray("a\r\r\nb"), "a\n\nb"},
        {QByteArray("a\r\n\r\nb"), "a\n\nb"},
        {QByteArray("ab\0cd\r\nef", 10), "ab"},
        {QByteArray("\0abc", 4), ""},
        {QByteArray(""), ""},
        {QByteArray("\r\n"), "\n"},
    };
    int n = 0;
    for (const auto& [bytes, expected] : cases) {
        // Percent-encoding makes the control bytes of a failing case readable in the trace.
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        // A new file name per case lets the label check prove that each case read its own file.
        const QString name = QStringLiteral("case%1.xl").arg(++n);
        press(record(name.toUtf8().constData(), bytes));
        EXPECT_EQ(form->query.FlatMemo2->toPlainText(), u(expected));
        EXPECT_EQ(form->query.Label8->text(), name);
        EXPECT_EQ(form->controls.FlatButton7->text(), u(kViewerOpen)) << "an empty text opens too";
        press();
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();
}

TEST_F(ViewerTest, ShowsUtf8AsUtf8AndEverythingElseAsGbk) {
    const QString line = u("第1题    3×5=15    √");
    // "涓" is E4 B8 in GBK, the first two bytes of "中" in UTF-8.
    ASSERT_EQ(gbk("涓"), QByteArray("\xE4\xB8"));
    // Valid UTF-8 is shown as UTF-8. Anything that fails as UTF-8, even a cut-off sequence or a
    // file with a single GBK part, is read whole as GBK.
    const std::pair<QByteArray, QString> cases[] = {
        {gbk("第1题    3×5=15    √"), line},
        {line.toUtf8(), line},
        {QByteArray("12+7=19"), u("12+7=19")},
        {QByteArray("ab\xE4\xB8"), u("ab涓")},                           // cut short as UTF-8
        {line.toUtf8() + QByteArray("\r\n") + gbk("第2题"), QString()},  // UTF-8 and GBK mixed
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        press(record("t.xl", bytes));
        // A null QString marks the mixed case, kept apart from an empty string that a case could
        // expect.
        if (!expected.isNull()) {
            EXPECT_EQ(form->query.FlatMemo2->toPlainText(), expected);
        } else {
            // Read as GBK: the GBK part is right and the UTF-8 part is not.
            EXPECT_TRUE(form->query.FlatMemo2->toPlainText().endsWith(u("\n第2题")));
            EXPECT_FALSE(form->query.FlatMemo2->toPlainText().startsWith(line));
        }
        press();
    }
}

TEST_F(ViewerTest, UnreadableFileReportsAndLeavesTheScreens) {
    // Something is on the query screen already, to show the memo is emptied.
    press(record("old.xl", "old\r\n"));
    press();
    form->controls.XP_Button1->click();  // the info screen is up
    // What each failure below must keep unchanged, apart from the label and the memo.
    const Seen before = seen();

    // A folder whose name ends in .xl cannot be read as a file.
    base.mkdir(QStringLiteral("job/folder.xl"));
    const QString fifo = makeFifo(base, QStringLiteral("job/pipe.xl"));
    ASSERT_FALSE(fifo.isEmpty());
    // Should the viewer ever open the pipe for reading, this writer gets in, notes it and
    // closes its end, so a blocked read ends and the test fails instead of hanging.
    std::atomic<bool> stop{false}, pipeOpened{false};
    std::thread writer([&] {
        const QByteArray native = QFile::encodeName(fifo);
        while (!stop) {
            // A non-blocking open of a FIFO's write end succeeds only while a reader holds the
            // FIFO open, and otherwise fails at once, so this loop polls without blocking.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                pipeOpened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // A missing file, a folder, a FIFO and an endless device; each must be refused with the same
    // message.
    const QString cases[] = {base.file(QStringLiteral("job/missing.xl")),
                             base.file(QStringLiteral("job/folder.xl")), fifo,
                             QStringLiteral("/dev/zero")};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // Cleared for each case, so each case is expected to add exactly one error.
        dialogs.errors.clear();
        press(path);
        EXPECT_EQ(dialogs.errors, QStringList{u("Cannot open file %1.").arg(path)});
        // A failed open still shows the chosen file name and empties the memo, but leaves every
        // panel and the button caption as they were.
        Seen expected = before;
        expected.label = QFileInfo(path).fileName();
        expected.text.clear();
        EXPECT_EQ(seen(), expected);
        // The chosen path stays in the dialog, so the next press offers it.
        EXPECT_EQ(form->OpenDialog1.fileName, path);
    }
    // The thread must be stopped and joined before the locals it captures go out of scope.
    stop = true;
    writer.join();
    EXPECT_FALSE(pipeOpened) << "the viewer opened a pipe for reading";
}

TEST_F(ViewerTest, FileBeyondTheMemoCapacityIsRefused) {
    // Sparse files of NULs: the limit is the file's size, not the text's.
    const auto sized = [this](const char* name, qint64 size) {
        // Creates an empty record, then resize extends it with zero bytes up to the given size.
        const QString path = record(name, {});
        QFile f(path);
        // EXPECT is used rather than ASSERT, since ASSERT works only in functions returning void
        // and this lambda returns the path.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(size));
        return path;
    };
    const QString atLimit = sized("limit.xl", kViewerMaxBytes);
    const QString over = sized("over.xl", kViewerMaxBytes + 1);
    // 16 MiB.
    ASSERT_EQ(kViewerMaxBytes, 16 * 1024 * 1024);

    press(record("old.xl", "old\r\n"));
    press();
    const Seen before = seen();
    // A file one byte over the limit is refused before any text is shown.
    press(over);
    EXPECT_EQ(dialogs.errors, QStringList{u("Text exceeds memo capacity.")});
    Seen expected = before;
    expected.label = u("over.xl");
    expected.text.clear();
    EXPECT_EQ(seen(), expected);

    dialogs.errors.clear();
    // A file exactly at the limit is accepted. It is all NUL bytes and a NUL ends the text, so the
    // memo is empty while the viewer counts as open.
    press(atLimit);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();
    EXPECT_EQ(form->controls.FlatButton7->text(), u(kViewerOpen));
    EXPECT_EQ(form->query.Label8->text(), u("limit.xl"));
    EXPECT_EQ(form->query.FlatMemo2->toPlainText(), QString());
}

TEST_F(ViewerTest, PressWhileOpenClosesWithoutADialogWhateverHidTheQueryScreen) {
    const QString path = record("r.xl", "r\r\n");
    // Two other buttons, each of which hides the query screen while the record is open.
    for (QAbstractButton* hider : {static_cast<QAbstractButton*>(form->controls.FlatButton8),
                                   static_cast<QAbstractButton*>(form->controls.XP_Button1)}) {
        SCOPED_TRACE(hider->objectName().toStdString());
        press(path);
        // The dialogs shown so far, kept to prove that the next viewer press shows none.
        const qsizetype asked = dialogs.openDialogs.size();
        QTest::mouseClick(hider, Qt::LeftButton);
        ASSERT_TRUE(form->ui.FlatPanel3->isHidden());
        dialogs.openAnswers.push_back(path);  // would be taken if the dialog came up
        QTest::mouseClick(form->controls.FlatButton7, Qt::LeftButton);
        dialogs.openAnswers.clear();
        EXPECT_EQ(dialogs.openDialogs.size(), asked);
        // The viewer still counted as open, so the press closed it and brought the first panel
        // back.
        EXPECT_EQ(form->controls.FlatButton7->text(), u(kViewerClosed));
        EXPECT_FALSE(form->ui.FlatPanel2->isHidden());
        EXPECT_TRUE(form->ui.FlatPanel3->isHidden());
    }
}

}  // namespace
}  // namespace numora::test
