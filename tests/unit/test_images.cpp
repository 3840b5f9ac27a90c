// The program's pictures: the welcome picture through libjpeg and the icons through the
// built-in PNG reader, each straight from the program's resources.
#include <gtest/gtest.h>

#include <QFile>

#include "app/startup.h"
#include "platform/jpeg.h"
#include "platform/png_image.h"

namespace numora::test {
namespace {

QByteArray resource(const char* path) {
    initNumoraResources();
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(Pictures, ResourcesDecodeToTheirSizes) {
    const QImage welcome = decodeJpeg(resource(":/numora/welcome.jpg"));
    EXPECT_EQ(welcome.size(), QSize(500, 401));
    EXPECT_EQ(readPng(QStringLiteral(":/numora/icon64.png")).size(), QSize(64, 64));
    EXPECT_EQ(readPng(QStringLiteral(":/numora/icon32.png")).size(), QSize(32, 32));
    // The icons keep their transparent corners.
    EXPECT_TRUE(readPng(QStringLiteral(":/numora/icon64.png")).hasAlphaChannel());
}

TEST(Pictures, DataOfAnotherKindGivesANullImage) {
    const QByteArray jpeg = resource(":/numora/welcome.jpg");
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_TRUE(decodeJpeg(resource(":/numora/icon64.png")).isNull());
    EXPECT_TRUE(decodeJpeg(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(decodeJpeg(jpeg.left(100)).isNull());  // cut short
    // The PNG reader never guesses: a JPEG given to it is refused, as is a missing file.
    EXPECT_TRUE(readPng(QStringLiteral(":/numora/welcome.jpg")).isNull());
    EXPECT_TRUE(readPng(QStringLiteral(":/numora/no-such-icon.png")).isNull());
}

}  // namespace
}  // namespace numora::test
