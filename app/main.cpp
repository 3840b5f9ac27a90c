#include <QApplication>
#include <QDate>

#include "app/startup.h"
#include "app/tform1.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/sound.h"
#include "platform/web_link.h"

int main(int argc, char** argv) {
    // Runs beside the building of the application object below.
    numora::FontWarmUp fontWarmUp;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(numora::kApplicationTitle));
    numora::installFontSubstitutions();

    numora::QtDialogs dialogs;
    numora::QtSound sound;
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
