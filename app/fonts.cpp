/*
 * Registers Qt font substitutions so the layout's font names resolve to installed faces, each
 * family given an ordered fallback list or one substitute.
 */
#include "app/fonts.h"

#include <QFont>
#include <QStringList>

namespace numora {

void installFontSubstitutions() {
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"),
                               {QStringLiteral("AR PL UKai CN"), QStringLiteral("WenQuanYi Zen Hei")});
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")});
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Zen Hei"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("WenQuanYi Zen Hei"));
}

}  // namespace numora
