#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

// The core's tests run without a window system: a core file that needs one fails here.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
