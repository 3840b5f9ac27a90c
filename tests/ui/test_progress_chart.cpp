// The query screen's progress chart and class table: the two buttons beside the record, the
// chart in the text box's place, and the export through the save dialog.
#include <gtest/gtest.h>

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <QtPlugin>

#include "app/chart_module.h"
#include "app/module_loader.h"
#include "app/progress_chart.h"
#include "app/tform1.h"
#include "base/text.h"
#include "tools/record_figures.h"
#include "tools/record_viewer.h"
#include "ui/form_layout.h"
#include "ui_support.h"
#include "unit/record_fixtures.h"
#include "widgets/flat_style.h"
#include "widgets/xp_button.h"

// The chart is linked into the tests, so they look inside it; the window's loader finds it
// before looking for the module file.
Q_IMPORT_PLUGIN(ChartPlugin)

namespace numora::test {
// Any interface no module of this program implements.
class OtherModule {
  public:
    virtual ~OtherModule() = default;
};
}  // namespace numora::test
Q_DECLARE_INTERFACE(numora::test::OtherModule, "example.numora.test.OtherModule/1")

namespace numora::test {
namespace {

const char* const kChartCaption = "成绩曲线";
const char* const kTextCaption = "训练过程";

const QList<Answer> kThree = {{"1+1=", 2, true}, {"2+2=", 5, false}, {"3+3=", 6, true}};

class ProgressChartTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        makeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // A job folder whose names sort differently as text and as dates and numbers, with a
    // record of each kind and files the chart must leave out.
    void writeFixtureFolder() {
        base.write(u("job/2003-5-12-第10次.xl"), timedRecord({}, u("30")));  // nothing answered
        base.write(
            u("job/2003-5-12-第2次.xl"),
            countRecord({{"1+1=", 2, true}, {"2+2=", 4, true}, {"3+3=", 6, true}}, 20, u("3")));
        base.write(u("job/2003-4-30-第1次.xl"), timedRecord(kThree, u("60")));
        const QByteArray whole = timedRecord(kThree, u("60"));
        base.write(u("job/2003-5-13-第1次.xl"), whole.left(whole.size() - 5));  // cut short
        base.write(u("job/notes.txt"), "not a record\r\n");
        base.write(u("job/class/2003-5-1-第1次.xl"), countRecord(kThree, 30, u("3")));
    }

    // Opens a record in the viewer, as the user does through the open dialog.
    void openRecord(const QString& path) {
        dialogs.openAnswers.push_back(path);
        QTest::mouseClick(form->controls.FlatButton7, Qt::LeftButton);
        dialogs.openAnswers.clear();
        ASSERT_EQ(form->controls.FlatButton7->text(), u("关      闭"));
    }

    void click(QAbstractButton* button) {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    bool chartOnShow() const { return form->ProgressChart1 && form->ProgressChart1->isVisible(); }
    ProgressChart* shownChart() const { return qobject_cast<ProgressChart*>(form->ProgressChart1); }
};

QList<QPointF> pointsOf(QXYSeries* series) {
    return series->points();
}

void expectNear(const QList<QPointF>& got, const QList<QPointF>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(got[i].x(), expected[i].x());
        EXPECT_NEAR(got[i].y(), expected[i].y(), 1e-9);
    }
}

TEST_F(ProgressChartTest, ButtonsStandBesideTheTextBoxOnTheQueryScreen) {
    const struct {
        XpButton* button;
        const char* name;
        QRect place;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {form->query.FlatButton18, "FlatButton18", QRect(373, 280, 52, 24), kChartCaption,
         "查看成绩变化"},
        {form->query.FlatButton19, "FlatButton19", QRect(373, 312, 52, 24), "导出表格",
         "导出全部成绩"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(formRect(u(b.name)), b.place);
        EXPECT_EQ(b.button->geometry(), formRect(u(b.name)));
        EXPECT_EQ(b.button->parentWidget(), form->ui.FlatPanel3);
        EXPECT_EQ(b.button->text(), u(b.caption));
        EXPECT_EQ(b.button->toolTip(), u(b.hint));
        // The look of the window's other push buttons.
        EXPECT_EQ(b.button->font(), form->controls.FlatButton7->font());
        EXPECT_EQ(b.button->styleSheet(), form->editor.FlatButton13->styleSheet());
        // Shown with the query screen, so only while a record is open.
        EXPECT_FALSE(b.button->isHidden());
        EXPECT_FALSE(b.button->isVisible());
    }
    // Right of the text box, inside the screen.
    EXPECT_GE(form->query.FlatButton18->x(), form->query.FlatMemo2->geometry().right());
    EXPECT_TRUE(form->ui.FlatPanel3->rect().contains(form->query.FlatButton19->geometry()));

    // The chart is built only when first asked for.
    EXPECT_EQ(form->ProgressChart1, nullptr);
    EXPECT_EQ(form->ui.FlatPanel3->findChild<ProgressChart*>(), nullptr);

    base.write(u("job/r.xl"), {});
    openRecord(base.file(u("job/r.xl")));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "an empty file is no record but opens";
    EXPECT_TRUE(form->query.FlatButton18->isVisible());
    EXPECT_TRUE(form->query.FlatButton19->isVisible());
    // Tab goes from the text box to the two buttons.
    const QList<QWidget*> expected = {form->query.FlatMemo2, form->query.FlatButton18,
                                      form->query.FlatButton19};
    QList<QWidget*> order;
    QWidget* w = form->query.FlatMemo2;
    do {
        if (expected.contains(w) && !order.contains(w)) order << w;
        w = w->nextInFocusChain();
    } while (w != form->query.FlatMemo2);
    EXPECT_EQ(order, expected);
}

TEST_F(ProgressChartTest, ChartAndRecordTextTakeTurnsInTheTextBoxPlace) {
    writeFixtureFolder();
    const QString shown = base.file(u("job/2003-4-30-第1次.xl"));
    openRecord(shown);
    const QString text = form->query.FlatMemo2->toPlainText();
    ASSERT_FALSE(text.isEmpty());

    click(form->query.FlatButton18);
    ASSERT_TRUE(chartOnShow());
    EXPECT_TRUE(form->query.FlatMemo2->isHidden());
    EXPECT_EQ(form->ProgressChart1->geometry(), formRect(u("FlatMemo2")));
    EXPECT_EQ(form->ProgressChart1->parentWidget(), form->ui.FlatPanel3);
    EXPECT_EQ(form->query.FlatButton18->text(), u(kTextCaption));
    EXPECT_EQ(shownChart()->points().size(), 3);

    click(form->query.FlatButton18);
    EXPECT_FALSE(chartOnShow());
    EXPECT_TRUE(form->query.FlatMemo2->isVisible());
    EXPECT_EQ(form->query.FlatMemo2->toPlainText(), text);
    EXPECT_EQ(form->query.FlatButton18->text(), u(kChartCaption));
    EXPECT_EQ(form->query.Label8->text(), u("2003-4-30-第1次.xl"));

    // Each showing reads the folder again: a record saved meanwhile is on it.
    QWidget* built = form->ProgressChart1;
    base.write(u("job/2003-6-1-第1次.xl"), countRecord(kThree, 60, u("3")));
    click(form->query.FlatButton18);
    EXPECT_TRUE(chartOnShow());
    EXPECT_EQ(form->ProgressChart1, built) << "built once";
    EXPECT_EQ(shownChart()->points().size(), 4);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();
}

TEST_F(ProgressChartTest, ClosingTheViewerClosesTheChart) {
    writeFixtureFolder();
    const QString first = base.file(u("job/2003-4-30-第1次.xl"));
    const QString second = base.file(u("job/2003-5-12-第2次.xl"));
    // Closed by the viewer button on the query screen, and after the editor and the info
    // screen have hidden it.
    QAbstractButton* hiders[] = {nullptr, form->controls.FlatButton8, form->controls.XP_Button1};
    for (QAbstractButton* hider : hiders) {
        SCOPED_TRACE(hider ? hider->objectName().toStdString() : "none");
        openRecord(first);
        click(form->query.FlatButton18);
        ASSERT_TRUE(chartOnShow());
        if (hider) click(hider);
        click(form->controls.FlatButton7);  // close
        EXPECT_EQ(form->controls.FlatButton7->text(), u("查      询"));
        EXPECT_EQ(form->query.FlatButton18->text(), u(kChartCaption));
        EXPECT_TRUE(form->ProgressChart1->isHidden());

        // The next record opens on its text.
        openRecord(second);
        EXPECT_TRUE(form->query.FlatMemo2->isVisible());
        EXPECT_FALSE(chartOnShow());
        EXPECT_EQ(form->query.FlatButton18->text(), u(kChartCaption));
        click(form->controls.FlatButton7);
    }
}

TEST_F(ProgressChartTest, ChartHoldsEveryRecordOfTheFolderInDateOrderAndRingsTheOneOnShow) {
    writeFixtureFolder();
    openRecord(base.file(u("job/2003-5-12-第2次.xl")));
    click(form->query.FlatButton18);
    ASSERT_TRUE(chartOnShow());
    const ProgressChart& chart = *shownChart();

    QStringList names;
    for (const ChartPoint& p : chart.points()) names << p.name;
    EXPECT_EQ(names,
              (QStringList{u("2003-4-30-第1次"), u("2003-5-12-第2次"), u("2003-5-12-第10次")}));
    // 2 of 3 right in 60 s; 3 of 3 in 20 s; nothing answered in 30 s (no percentage).
    expectNear(pointsOf(chart.percentSeries()), {{1, 200.0 / 3}, {2, 100}});
    expectNear(pointsOf(chart.perMinuteSeries()), {{1, 3}, {2, 9}, {3, 0}});
    expectNear(pointsOf(chart.shownPercent()), {{2, 100}});
    expectNear(pointsOf(chart.shownPerMinute()), {{2, 9}});

    // Each line on its own axis, and every point inside the axes' ranges.
    EXPECT_EQ(chart.percentSeries()->attachedAxes(),
              (QList<QAbstractAxis*>{chart.xAxis(), chart.percentAxis()}));
    EXPECT_EQ(chart.perMinuteSeries()->attachedAxes(),
              (QList<QAbstractAxis*>{chart.xAxis(), chart.perMinuteAxis()}));
    EXPECT_EQ(chart.percentAxis()->alignment(), Qt::AlignLeft);
    EXPECT_EQ(chart.perMinuteAxis()->alignment(), Qt::AlignRight);
    EXPECT_LT(chart.percentAxis()->min(), 0);
    EXPECT_GT(chart.percentAxis()->max(), 100);
    EXPECT_LT(chart.perMinuteAxis()->min(), 0);
    EXPECT_GT(chart.perMinuteAxis()->max(), 9);
    EXPECT_LT(chart.xAxis()->min(), 1);
    EXPECT_GT(chart.xAxis()->max(), 3);

    // A record in a subfolder charts that subfolder alone.
    click(form->query.FlatButton18);
    click(form->controls.FlatButton7);
    openRecord(base.file(u("job/class/2003-5-1-第1次.xl")));
    click(form->query.FlatButton18);
    ASSERT_EQ(chart.points().size(), 1);
    expectNear(pointsOf(chart.percentSeries()), {{1, 200.0 / 3}});
    expectNear(pointsOf(chart.shownPerMinute()), {{1, 6}});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();
}

TEST_F(ProgressChartTest, AFolderWithoutRecordsGivesAnEmptyChartThatSaysSo) {
    base.write(u("texts/notes.txt"), "not a record\r\n");
    base.write(u("texts/2003-5-12-第1次.xl"), joinRows(answerLines(kThree)));  // no summary
    openRecord(base.file(u("texts/notes.txt")));
    click(form->query.FlatButton18);
    ASSERT_TRUE(chartOnShow());
    const ProgressChart& chart = *shownChart();
    EXPECT_TRUE(chart.points().isEmpty());
    EXPECT_TRUE(chart.percentSeries()->points().isEmpty());
    EXPECT_TRUE(chart.shownPercent()->points().isEmpty());
    EXPECT_EQ(chart.chart()->title(), u("没有可显示的成绩"));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // Records appear: the title goes.
    click(form->query.FlatButton18);
    base.write(u("texts/2003-5-12-第2次.xl"), timedRecord(kThree, u("60")));
    click(form->query.FlatButton18);
    EXPECT_EQ(chart.points().size(), 1);
    EXPECT_TRUE(chart.chart()->title().isEmpty());
}

TEST_F(ProgressChartTest, RecordsWithNothingAnsweredInNoTimeGiveAnEmptyChartThatSaysSo) {
    base.write(u("job/2003-5-12-第1次.xl"), countRecord({}, 0, u("10")));
    openRecord(base.file(u("job/2003-5-12-第1次.xl")));
    click(form->query.FlatButton18);
    ASSERT_TRUE(chartOnShow());
    const ProgressChart& chart = *shownChart();
    EXPECT_EQ(chart.points().size(), 1);
    EXPECT_TRUE(chart.percentSeries()->points().isEmpty());
    EXPECT_TRUE(chart.perMinuteSeries()->points().isEmpty());
    EXPECT_EQ(chart.chart()->title(), u("没有可显示的成绩"));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ProgressChartTest, PointsAtTheTopAndTheBottomOfAnAxisAreDrawnInsideThePlot) {
    // 10 of 10 in 60 s: 100 % and 10 a minute, the top of both axes; 0 of 3: 0 %.
    const QList<Answer> ten(10, Answer{"1+1=", 2, true});
    base.write(u("job/2003-5-12-第1次.xl"), timedRecord(ten, u("60")));
    base.write(u("job/2003-5-12-第2次.xl"),
               timedRecord({{"1+1=", 3, false}, {"2+2=", 5, false}, {"3+3=", 7, false}}, u("60")));
    openRecord(base.file(u("job/2003-5-12-第1次.xl")));
    click(form->query.FlatButton18);
    ASSERT_TRUE(chartOnShow());
    const ProgressChart& chart = *shownChart();
    ASSERT_EQ(chart.points().size(), 2);
    // The grid still reads 0, 20, ... 100 on the left and 0, 2, ... 10 on the right.
    EXPECT_EQ(chart.percentAxis()->tickAnchor(), 0);
    EXPECT_EQ(chart.percentAxis()->tickInterval(), 20);
    EXPECT_EQ(chart.perMinuteAxis()->tickAnchor(), 0);
    EXPECT_EQ(chart.perMinuteAxis()->tickInterval(), 2);

    const QRect plot =
        chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->plotArea())).boundingRect();
    // The ring around the record on show is 13 pixels across.
    const QRect inside = plot.adjusted(7, 7, -7, -7);
    for (int i = 0; i < 2; ++i)
        for (QLineSeries* line : {chart.percentSeries(), chart.perMinuteSeries()}) {
            SCOPED_TRACE(QStringLiteral("record %1, %2").arg(i).arg(line->name()).toStdString());
            const QPoint at = chart.pointPosition(i, line);
            EXPECT_TRUE(inside.contains(at)) << at.x() << "," << at.y();
        }
}

TEST_F(ProgressChartTest, RestingOnAPointShowsItsRecord) {
    writeFixtureFolder();
    openRecord(base.file(u("job/2003-4-30-第1次.xl")));
    click(form->query.FlatButton18);
    ASSERT_TRUE(chartOnShow());
    ProgressChart& chart = *shownChart();
    QWidget* viewport = chart.viewport();

    const QString texts[] = {
        u("2003-4-30-第1次\n完成 3 道，正确 2 道（66.7%）\n用时 60 秒，每分钟 3.0 道"),
        u("2003-5-12-第2次\n完成 3 道，正确 3 道（100.0%）\n用时 20 秒，每分钟 9.0 道"),
        u("2003-5-12-第10次\n完成 0 道，正确 0 道\n用时 30 秒，每分钟 0.0 道"),
    };
    const auto rest = [&](const QPoint& at) {
        // The tip of the last point fades out with a delay.
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (int i = 0; i < 3; ++i) {
        for (QLineSeries* line : {chart.percentSeries(), chart.perMinuteSeries()}) {
            const QPoint at = chart.pointPosition(i, line);
            if (at == QPoint(-1, -1)) continue;  // no percentage for the third
            SCOPED_TRACE(QStringLiteral("record %1, %2").arg(i).arg(line->name()).toStdString());
            EXPECT_TRUE(viewport->rect().contains(at));
            EXPECT_EQ(chart.recordAt(at), i);
            EXPECT_EQ(rest(at + QPoint(2, -2)), texts[i]);
        }
    }
    // Away from every point nothing shows.
    EXPECT_EQ(chart.recordAt(QPoint(3, 3)), -1);
    EXPECT_EQ(rest(QPoint(3, 3)), QString());
    QToolTip::hideText();

    // A fixed-count record that took no time has no speed.
    ChartPoint instant;
    instant.name = u("2003-5-14-第1次");
    instant.figures.mode = RecordMode::FixedCount;
    EXPECT_EQ(ProgressChart::pointText(instant),
              u("2003-5-14-第1次\n完成 0 道，正确 0 道\n用时 0 秒"));
}

// ---------------------------------------------------------------- the class table

TEST_F(ProgressChartTest, ExportWritesTheClassTableWhereTheUserChooses) {
    writeFixtureFolder();
    openRecord(base.file(u("job/2003-4-30-第1次.xl")));
    const QString target = base.file(u("out/全班.csv"));
    base.mkdir(u("out"));
    dialogs.saveAnswers.push_back(target);
    click(form->query.FlatButton19);

    ASSERT_EQ(dialogs.saveDialogs.size(), 1);
    const SaveDialogState& asked = dialogs.saveDialogs[0];
    EXPECT_EQ(asked.caption, u("导出表格"));
    // The account's own folder, never job/, where any account could have planted a link.
    EXPECT_EQ(asked.initialDir, RecordViewer::exportFolder());
    EXPECT_NE(asked.initialDir, base.path() + u("/job"));
    EXPECT_EQ(asked.fileName, u("成绩汇总.csv"));
    EXPECT_EQ(asked.filter, u("表格文件（*.csv）|*.csv"));
    EXPECT_EQ(asked.defaultExt, u("csv"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u(" | ")).toStdString();

    const QByteArray csv = base.read(u("out/全班.csv"));
    EXPECT_TRUE(
        csv.startsWith("\xEF\xBB\xBF"
                       "文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,"
                       "每分钟题数\r\n"));
    EXPECT_EQ(csv, classTableCsv(base.path() + u("/job")));
    // The record rows of job/ and its subfolder, not the cut-short one.
    EXPECT_EQ(csv.count("\r\n"), 1 + 4);
    EXPECT_EQ(QDir(base.file(u("out"))).entryList(QDir::Files), QStringList{u("全班.csv")});
    // The viewer is as it was.
    EXPECT_EQ(form->controls.FlatButton7->text(), u("关      闭"));
    EXPECT_TRUE(form->query.FlatMemo2->isVisible());
}

TEST_F(ProgressChartTest, CancelledExportWritesNothing) {
    writeFixtureFolder();
    openRecord(base.file(u("job/2003-4-30-第1次.xl")));
    const QStringList before = QDir(base.file(u("job"))).entryList(QDir::AllEntries);
    click(form->query.FlatButton19);
    EXPECT_EQ(dialogs.saveDialogs.size(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(QDir(base.file(u("job"))).entryList(QDir::AllEntries), before);
    EXPECT_EQ(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{u("job")}));
}

TEST_F(ProgressChartTest, FailedExportReportsAndLeavesNothingHalfWritten) {
    writeFixtureFolder();
    openRecord(base.file(u("job/2003-4-30-第1次.xl")));
    base.mkdir(u("out/folder.csv"));
    const QString cases[] = {base.file(u("missing/成绩汇总.csv")), base.file(u("out/folder.csv"))};
    for (const QString& target : cases) {
        SCOPED_TRACE(target.toStdString());
        dialogs.errors.clear();
        dialogs.saveAnswers.push_back(target);
        click(form->query.FlatButton19);
        EXPECT_EQ(dialogs.errors, QStringList{u("Cannot create file %1.").arg(target)});
        EXPECT_FALSE(QFileInfo(target).isFile());
    }
    EXPECT_FALSE(base.exists(u("missing")));
    EXPECT_EQ(QDir(base.file(u("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u("folder.csv")});
    EXPECT_TRUE(QDir(base.file(u("out/folder.csv"))).isEmpty());
    // The program carries on: the chart still opens.
    click(form->query.FlatButton18);
    EXPECT_TRUE(chartOnShow());
}

// ---------------------------------------------------------------- the module file

// The module the program loads at the first press of the chart button, as built beside it.
TEST(ChartModuleFile, BuildsAndFillsTheChart) {
    QObject* root = loadModuleFile(QStringLiteral(NUMORA_CHART_MODULE));
    auto* module = qobject_cast<ChartModule*>(root);
    ASSERT_NE(module, nullptr);

    QWidget parent;
    QWidget* chart = module->newChart(&parent);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->parentWidget(), &parent);
    EXPECT_EQ(chart->objectName(), u("ProgressChart1"));
    EXPECT_STREQ(chart->metaObject()->className(), "numora::ProgressChart");

    ChartPoint first, second;
    first.name = u("2003-4-30-第1次");
    first.figures.answered = 4;
    first.figures.right = 2;
    first.figures.seconds = 60;
    second.name = u("2003-5-1-第1次");
    second.figures.answered = 10;
    second.figures.right = 10;
    second.figures.seconds = 60;
    module->setPoints(chart, {first, second}, QString());
    // Qt Charts is one library for the program and the module, so its classes cast.
    auto* view = qobject_cast<QChartView*>(chart);
    ASSERT_NE(view, nullptr);
    const QList<QAbstractSeries*> series = view->chart()->series();
    ASSERT_FALSE(series.isEmpty());
    auto* percent = qobject_cast<QLineSeries*>(series.first());
    ASSERT_NE(percent, nullptr);
    expectNear(percent->points(), {{1, 50}, {2, 100}});
}

TEST(ChartModuleFile, AMissingOrBrokenModuleIsAnErrorNamingTheFile) {
    TempBase base;
    const QString missing = base.file(u("libnumora_chart.so"));
    EXPECT_EQ(errorOf([&] { loadModuleFile(missing); }),
              u("程序模块缺失，请重新安装本程序：%1").arg(missing));

    const QString broken = base.file(u("broken.so"));
    base.write(u("broken.so"), "not a library\n");
    EXPECT_TRUE(errorOf([&] {
                    loadModuleFile(broken);
                }).startsWith(u("程序模块无法载入，请重新安装本程序：%1 (").arg(broken)));

    // A loadable plugin, but of another interface: Qt's own offscreen platform.
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + u("/platforms");
    const QString offscreen = platforms + u("/libqoffscreen.so");
    ASSERT_TRUE(QFileInfo(offscreen).isFile()) << offscreen.toStdString();
    EXPECT_EQ(errorOf([&] { loadModule<OtherModule>(platforms, u("libqoffscreen.so")); }),
              u("程序模块版本不符，请重新安装本程序：%1").arg(offscreen));
}
}  // namespace
}  // namespace numora::test
