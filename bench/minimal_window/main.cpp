// The smallest Qt Widgets window of the same size, to compare start-up times against.
// With --text it also shows one line of Chinese text, so it loads the font system as any
// window with text must.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(674, 424);
    if (app.arguments().contains(QStringLiteral("--text"))) {
        auto* label = new QLabel(QStringLiteral("欢迎使用！"), &window);
        label->move(20, 20);
    }
    window.show();
    return app.exec();
}
