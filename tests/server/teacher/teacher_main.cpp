#include <gtest/gtest.h>

#include <QApplication>

// The console's window parts need a QApplication; the test command sets QT_QPA_PLATFORM to
// offscreen.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
