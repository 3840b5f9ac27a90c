// The window is built from the forms in app/forms: every control a form declares exists
// under its name, with the form's class, parent and place.
#include <QMap>
#include <QSet>

#include "ui/form_layout.h"
#include "ui_support.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

class FormsTest : public FormTest {};

TEST_F(FormsTest, EveryDeclaredControlIsBuiltAsItsFormSays) {
    makeForm();
    ASSERT_GT(formControls().size(), 60);
    QSet<QString> forms;
    for (const FormControl& c : formControls()) {
        SCOPED_TRACE((c.form + QLatin1Char(' ') + c.name).toStdString());
        forms << c.form;
        QWidget* widget = c.name == form->Panel2->objectName()
                              ? form->Panel2
                              : form->Panel2->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(QString::fromLatin1(widget->metaObject()->className()), c.className);
        if (c.parent.isEmpty()) {
            // A screen form's own size is the size its place in the client area gives it.
            EXPECT_EQ(widget->size(), c.geometry.size());
        } else {
            ASSERT_NE(widget->parentWidget(), nullptr);
            EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
            EXPECT_EQ(widget->geometry(), c.geometry);
        }
    }
    EXPECT_EQ(forms.size(), 7);
}

TEST_F(FormsTest, ControlNamesAreUniqueAcrossTheForms) {
    // A screen's panel is named twice: as a child of the client area and as its own form's
    // widget. Any other repeat would make two controls answer to one name.
    QMap<QString, int> seen;
    for (const FormControl& c : formControls())
        if (!c.parent.isEmpty()) ++seen[c.name];
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    for (const FormControl& c : formControls())
        if (c.parent.isEmpty() && c.name != QLatin1String("Panel2"))
            EXPECT_EQ(seen.value(c.name), 1)
                << c.form.toStdString() << " names a panel the client area lacks";
}

TEST_F(FormsTest, EveryFormFontIsApplied) {
    // A font the forms name in pixels must reach the widget; a misspelt font text would leave the
    // window's own font in place.
    makeForm();
    int named = 0;
    for (QWidget* w : form->Panel2->findChildren<QWidget*>()) {
        const QVariant fontText = w->property("layoutFont");
        if (!fontText.isValid()) continue;
        ++named;
        SCOPED_TRACE(w->objectName().toStdString());
        const QStringList parts = fontText.toString().split(QLatin1Char(','));
        ASSERT_GE(parts.size(), 2);
        ASSERT_LE(parts.size(), 3);
        if (parts.size() == 3) EXPECT_EQ(parts[2], QStringLiteral("bold"));
        EXPECT_EQ(w->font(),
                  layoutFont(parts[0].toUtf8().constData(), parts[1].toInt(), parts.size() == 3));
        EXPECT_GT(w->font().pixelSize(), 0);
    }
    EXPECT_GT(named, 20);
}

}  // namespace
}  // namespace numora::test
