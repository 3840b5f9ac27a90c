// The program builds the screens hidden at start after its first paint; every handler still
// finds them, whenever it runs.
#include <QCoreApplication>
#include <QTest>

#include "ui_support.h"
#include "widgets/flat_style.h"

namespace numora::test {
namespace {

class DeferredScreensTest : public FormTest {
  protected:
    TForm1& makeDeferredForm() { return makeForm(QDate(2003, 5, 12), true); }
};

TEST_F(DeferredScreensTest, HiddenScreensAreBuiltAfterTheFirstPaint) {
    makeDeferredForm();
    EXPECT_EQ(form->query.FlatMemo2, nullptr);
    EXPECT_EQ(form->training.FlatEdit2, nullptr);
    // The shells exist from the start, in their places and hidden.
    EXPECT_TRUE(form->ui.FlatPanel3->isHidden());
    EXPECT_TRUE(form->ui.Panel1->isHidden());

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->query.FlatMemo2 != nullptr);
    EXPECT_NE(form->training.FlatEdit2, nullptr);
    EXPECT_EQ(form->info.FlatMemo3->toPlainText().split(QLatin1Char('\n')).size(), 32);
    EXPECT_TRUE(form->ui.FlatPanel5->isHidden());
}

TEST_F(DeferredScreensTest, AHandlerBeforeThatFindsEveryControl) {
    makeDeferredForm();
    ASSERT_EQ(form->ui.FlatPanel5->findChild<QPlainTextEdit*>(), nullptr);
    // The info button, clicked before the window ever painted.
    form->controls.XP_Button1->click();
    ASSERT_NE(form->info.FlatMemo3, nullptr);
    EXPECT_FALSE(form->ui.FlatPanel5->isHidden());
    EXPECT_TRUE(form->ui.FlatPanel2->isHidden());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

}  // namespace
}  // namespace numora::test
