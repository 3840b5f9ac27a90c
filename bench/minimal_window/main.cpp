// The smallest Qt Widgets window of the same size, to compare start-up times against.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(674, 424);
    window.show();
    return app.exec();
}
