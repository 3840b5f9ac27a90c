#include "widgets/flat_style.h"

#include <QVariant>

#include "base/gbk.h"
#include "platform/fonts.h"

namespace numora {

QString flatControlStyleSheet() {
    return QStringLiteral(
        "QLineEdit, QPlainTextEdit, QListView, QComboBox {"
        " border: 1px solid rgb(160,150,131); background: white; }"
        "QLineEdit:disabled { background: rgb(236,236,236); }"
        "QComboBox QAbstractItemView { border: 1px solid rgb(160,150,131); }");
}

QFont layoutFont(const char* family, int pixelHeight, bool bold) {
    QFont font(debianFace(QString::fromUtf8(family)));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void applyLayoutFonts(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QVariant fontText = widget->property("layoutFont");
        if (!fontText.isValid()) continue;
        const QStringList parts = fontText.toString().split(QLatin1Char(','));
        const QByteArray family = parts.value(0).toUtf8();
        const bool bold = parts.value(2) == QLatin1String("bold");
        widget->setFont(layoutFont(family.constData(), parts.value(1).toInt(), bold));
    }
}

}  // namespace numora
