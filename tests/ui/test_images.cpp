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

// The welcome picture with the size its frame header declares changed: the header alone
// decides how much memory the reader asks for.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

TEST(Pictures, OversizedPictureIsRefusedBeforeDecoding) {
    const QByteArray jpeg = resource(":/numora/welcome.jpg");
    ASSERT_FALSE(withDeclaredSize(jpeg, 500, 401).isEmpty()) << "no frame header found";
    EXPECT_EQ(decodeJpeg(withDeclaredSize(jpeg, 500, 401)).size(), QSize(500, 401));
    const QSize oversized[] = {{8193, 401}, {500, 8193}, {65535, 65535}};
    for (const QSize& size : oversized) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        EXPECT_TRUE(decodeJpeg(withDeclaredSize(jpeg, size.width(), size.height())).isNull());
    }
}

}  // namespace
}  // namespace numora::test
