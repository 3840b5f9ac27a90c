#include <QApplication>
#include <QDate>
#include <cstring>
#include <vector>

#include "app/sound_module.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/web_link.h"

namespace {

// The X window class is the pair (instance, class): the instance comes from "-name" (else
// the program file's name, "Train"), the class from the application name. Both stay plain
// ASCII, as window rules, task bars and a desktop file's StartupWMClass match them byte for
// byte; a name given on the command line wins.
std::vector<char*> withInstanceName(int argc, char** argv) {
    static char flag[] = "-name";
    static char instance[] = "numora";
    std::vector<char*> args(argv, argv + argc);
    bool named = false;
    for (int i = 1; i < argc; ++i) named = named || std::strcmp(argv[i], "-name") == 0;
    if (!named) args.insert(args.begin() + (argc > 0 ? 1 : 0), {flag, instance});
    args.push_back(nullptr);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs beside the building of the application object below.
    numora::FontWarmUp fontWarmUp;

    std::vector<char*> args = withInstanceName(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QApplication app(qtArgc, args.data());
    QApplication::setApplicationName(QStringLiteral("Numora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.numora.Numora"));
    numora::installFontSubstitutions();

    numora::QtDialogs dialogs;
    // The sound output comes with the first sound, from beside the program file.
    numora::ModuleSound sound(QCoreApplication::applicationDirPath());
    numora::DesktopUrlOpener urls;
    numora::TForm1Services services;
    services.dialogs = &dialogs;
    services.sound = &sound;
    services.urls = &urls;
    services.programFile = QCoreApplication::applicationFilePath();
    services.today = [] { return QDate::currentDate(); };
    services.terminate = [] { QCoreApplication::quit(); };
    services.buildHiddenScreensAfterFirstPaint = true;
    fontWarmUp.wait();  // before the window's first font

    numora::TForm1 form(services);
    dialogs.setOwner(&form);
    form.show();
    return app.exec();
}
