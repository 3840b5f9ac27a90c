// The real dialogs: where they open, and what the file dialogs' filters read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "platform/dialogs.h"
#include "test_support.h"

namespace numora::test {
namespace {

// Reads a UTF-8 literal as a QString, so the Chinese captions, names and filters below compare as
// text.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Runs one dialog; while it is open, notes its frame and what inspect finds, then closes it.
QRect frameOfDialogShownBy(const std::function<void()>& show,
                           const std::function<void(QWidget*)>& inspect = nullptr) {
    // If no modal widget is ever found, frame stays a default empty QRect and seen stays false, so
    // the expectation below fails and names the case.
    QRect frame;
    bool seen = false;
    // A zero-delay single shot runs from the first event loop that spins, which is the modal loop
    // show() enters. The callback therefore sees the dialog while it is open, and rejecting it
    // ends that loop so show() can return. This is also why capturing the locals by reference
    // holds.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Nothing active means the dialog opened without a modal widget, or the timer ran outside
        // it; the frame is then left empty.
        if (!dialog) return;
        seen = true;
        frame = dialog->frameGeometry();
        if (inspect) inspect(dialog);
        // Rejecting takes the cancel path. The save test relies on this when it expects saveFile
        // to report false.
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    });
    show();
    EXPECT_TRUE(seen) << "no dialog was open";
    return frame;
}

TEST(DialogPlacement, EveryDialogOpensCentredOverTheMainWindowWhereverItStands) {
    // A frameless owner has no window-manager border, so its frame geometry is its own rectangle
    // and the centre comparison does not depend on decorations.
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.resize(674, 424);
    QtDialogs dialogs(&owner);
    TempBase base;
    // Filters are written as "description|pattern"; the open-dialog test below checks what the
    // user is shown from this form.
    OpenDialogState open{base.path(), u("训练成绩文件（*.xl）|*.xl"), QString()};
    SaveDialogState save{u("导出表格"), base.path(), u("成绩汇总.csv"),
                         u("表格文件（*.csv）|*.csv"), u("csv")};
    // The available geometry leaves out areas such as taskbars, so "on the screen" means the part
    // dialogs may use.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"error box", [&] { dialogs.errorBox(QStringLiteral("Cannot open file x.tm.")); }},
        {"message dialog",
         [&] {
             dialogs.messageDlg(u("训练还没有结束，真得要退出吗？"), MsgKind::Warning, mbYes | mbNo,
                                mbYes, mbNo);
         }},
        {"ending box", [&] { dialogs.systemInfoYesNo(u("训练结束！"), u("提示!")); }},
        {"input box", [&] { dialogs.inputBox(u("请输入"), u("提示：训练量为数字！"), u("300")); }},
        {"open dialog", [&] { dialogs.openFile(open); }},
        {"save dialog", [&] { dialogs.saveFile(save); }},
        {"pupil dialog",
         [&] {
             dialogs.choosePupil({{u("小明")}, QString()});
         }},
    };
    // Two owner positions: a dialog centred on the screen, or placed at a fixed spot, fails at
    // least one of them. Only one that follows the owner passes both.
    for (const QPoint at : {screen.topLeft(), screen.topLeft() + QPoint(37, 61)}) {
        owner.move(at);
        owner.show();
        for (const auto& [name, show] : shows) {
            SCOPED_TRACE(std::string(name) + " with the window at " + std::to_string(at.x()) + "," +
                         std::to_string(at.y()));
            const QRect frame = frameOfDialogShownBy(show);
            // Allows one pixel of rounding. QRect::center() halves integer spans, so centring a
            // 301-wide dialog over a 674-wide owner can land half a pixel off either way.
            EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 1)
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        }
    }

    // A window pushed half off the screen keeps its dialogs on it.
    owner.move(screen.right() - 100, screen.bottom() - 100);
    // The owner now sits 100 pixels from the bottom-right corner, so centring on it would put most
    // of each dialog off screen. Each dialog must instead lie wholly inside the available area.
    for (const auto& [name, show] : shows) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(screen.contains(frameOfDialogShownBy(show)));
    }
}

TEST(DialogPlacement, EndingBoxStaysAnOwnerlessProgramModalYesNoBox) {
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.resize(674, 424);
    owner.show();
    QtDialogs dialogs(&owner);
    frameOfDialogShownBy([&] { dialogs.systemInfoYesNo(u("训练结束！"), u("提示!")); },
                         [](QWidget* w) {
                             auto* box = qobject_cast<QMessageBox*>(w);
                             // A fatal assertion here only leaves the lambda; the caller still
                             // rejects the box, so a wrong type cannot leave a dialog hanging.
                             ASSERT_NE(box, nullptr);
                             EXPECT_EQ(box->parentWidget(), nullptr);
                             EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
                             EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                             EXPECT_EQ(box->windowTitle(), u("提示!"));
                         });
}

TEST(DialogPlacement, MessageDialogShowsTheCaptionIconAndButtonsOfItsKind) {
    struct Case {
        MsgKind kind;
        int buttons;
        const char* caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons shown;
    };
    // Each kind fixes the caption, icon and buttons; Information and Error show only Ok, even
    // though the same mbOK default and escape are passed for all three kinds.
    const Case cases[] = {
        {MsgKind::Information, mbOK, "Information", QMessageBox::Information, QMessageBox::Ok},
        {MsgKind::Error, mbOK, "Error", QMessageBox::Critical, QMessageBox::Ok},
        {MsgKind::Warning, mbYes | mbNo, "Warning", QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No},
    };
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.resize(674, 424);
    owner.show();
    QtDialogs dialogs(&owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        frameOfDialogShownBy(
            [&] { dialogs.messageDlg(u("没有需要重练的错题。"), c.kind, c.buttons, mbOK, mbOK); },
            [&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), QString::fromLatin1(c.caption));
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_EQ(box->standardButtons(), c.shown);
                EXPECT_EQ(box->text(), u("没有需要重练的错题。"));
            });
    }
}

TEST(DialogPlacement, OpenDialogFilterNamesItsPatternOnce) {
    // No owner is given, so these file-dialog checks do not depend on any window being shown.
    QtDialogs dialogs;
    TempBase base;
    OpenDialogState open{base.path(), u("训练成绩文件（*.xl）|*.xl"), QString()};
    QStringList shown;
    frameOfDialogShownBy(
        [&] { dialogs.openFile(open); },
        [&](QWidget* w) {
            // "fileTypeCombo" is the object name of the filter list inside QFileDialog's widget
            // layout. If it is not found, shown stays empty and the check below fails.
            for (QComboBox* box : w->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        });
    // The "|*.xl" half is used only as the pattern and is not shown again. The single entry is
    // just the description, which already names the pattern once.
    EXPECT_EQ(shown, QStringList{u("训练成绩文件（*.xl）")});
}

TEST(DialogPlacement, SaveDialogOffersItsFolderNameAndFilter) {
    QtDialogs dialogs;
    TempBase base;
    SaveDialogState save{u("导出表格"), base.path(), u("成绩汇总.csv"),
                         u("表格文件（*.csv）|*.csv"), u("csv")};
    QStringList shown;
    QString title, typed, suffix;
    // Starts at AcceptOpen, so a dialog that is never inspected cannot pass the AcceptSave check
    // by default.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString folder;
    frameOfDialogShownBy(
        [&] { EXPECT_FALSE(dialogs.saveFile(save)); },
        [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            mode = dialog->acceptMode();
            suffix = dialog->defaultSuffix();
            folder = dialog->directory().absolutePath();
            for (QComboBox* box : w->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
            // If the name field is missing, typed stays empty and the proposed-name check fails.
            if (auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                typed = name->text();
        });
    EXPECT_EQ(title, u("导出表格"));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(suffix, u("csv"));
    // Both sides are made absolute, so a relative or differently spelled base path still compares
    // equal.
    EXPECT_EQ(folder, QDir(base.path()).absolutePath());
    EXPECT_EQ(typed, u("成绩汇总.csv"));
    EXPECT_EQ(shown, QStringList{u("表格文件（*.csv）")});
    EXPECT_EQ(save.fileName, u("成绩汇总.csv")) << "a cancelled dialog chooses nothing";
}

}  // namespace
}  // namespace numora::test
