#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace numora {

namespace {

struct FaceMapping {
    const char* layoutFamily;
    const char* face;
};

const FaceMapping kFaces[] = {
    {"楷体_GB2312", "AR PL UKai CN"},
    {"宋体", "AR PL UMing CN"},
    {"MS Sans Serif", "WenQuanYi Zen Hei"},
    {"Arial", "WenQuanYi Zen Hei"},
};

}  // namespace

QString debianFace(const QString& layoutFamily) {
    for (const FaceMapping& m : kFaces)
        if (layoutFamily == QString::fromUtf8(m.layoutFamily)) return QString::fromUtf8(m.face);
    return layoutFamily;
}

void installFontSubstitutions() {
    for (const FaceMapping& m : kFaces) {
        const QString face = QString::fromUtf8(m.face);
        QStringList faces{face};
        // The Kai and Ming faces fall back to the sans face for any character they lack.
        if (face != QLatin1String("WenQuanYi Zen Hei"))
            faces << QStringLiteral("WenQuanYi Zen Hei");
        QFont::insertSubstitutions(QString::fromUtf8(m.layoutFamily), faces);
    }
}

}  // namespace numora
