// numora-teacher: the teacher's console of the network edition.

#include <QApplication>
#include <QDialog>

#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "teacher/login_dialog.h"
#include "teacher/teacher_console.h"
#include "teacher/teacher_window.h"

// The log-in dialog runs first; if it is closed without a log-in the program returns 0 before any
// window exists. The window is made afterwards on the same console, and the dialogs get the window
// as owner only once it exists.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("numora-teacher"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.numora.Teacher"));
    numora::installFontSubstitutions();

    numora::teacher::TeacherConsole console;
    numora::teacher::LoginDialog login(
        &console, numora::teacher::configuredServer(QCoreApplication::applicationDirPath()));
    if (login.exec() != QDialog::Accepted) return 0;

    numora::QtDialogs dialogs;
    numora::teacher::TeacherWindow window(&console, &dialogs);
    dialogs.setOwner(&window);
    window.show();
    return app.exec();
}
