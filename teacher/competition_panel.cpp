/*
 * Builds the teacher's competition tab and a separate full-screen ranking window, both showing the
 * same RankingModel from the console's CompetitionConsole. CompetitionPanel collects the range,
 * mode, amount and, for the self-made range, a bank folder. It checks them and hands a
 * CompetitionStart to the console. Replies come back as signals, and onChanged redraws the state
 * line, the buttons and the columns whenever the console's view changes. A timer runs only while a
 * competition runs and drives showTime, which writes the same title and time text to the panel and
 * to the RankingScreen.
 */
#include "teacher/competition_panel.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "net/competition_calls.h"
#include "platform/dialogs.h"
#include "teacher/competition_console.h"
#include "teacher/teacher_console.h"
#include "ui_competition_panel.h"
#include "ui_ranking_screen.h"
#include "widgets/flat_style.h"

namespace numora::teacher {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The control panel's presets of a drill's amount.
const QStringList kTimedPresets = {"60", "120", "180", "240", "300", "600"};
const QStringList kCountPresets = {"10", "50", "100", "200", "500", "1000"};
// Shared by the amount field's validator and the check in startCompetition.
constexpr int kLargestAmount = 100000;

// The count-down is drawn from the server's times, so a coarse tick is enough.
constexpr int kClockMilliseconds = 200;

QString modeText(net::DrillMode mode) {
    return mode == net::DrillMode::Timed ? text("计时") : text("计题");
}

QString amountText(net::DrillMode mode, int amount) {
    return mode == net::DrillMode::Timed ? text("%1 秒").arg(amount) : text("%1 道").arg(amount);
}

// Rounds up and never goes below zero. For example, 125.3 seconds shows as 2:06, and a value past
// the end shows as 0:00.
QString clockText(double seconds) {
    const int whole = std::max(0, int(std::ceil(seconds)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Row height is the font height plus extraRowHeight. The Pupil column stretches to take the free
// width.
void setUpRankingView(QTableView* view, QAbstractItemModel* model, int extraRowHeight) {
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + extraRowHeight);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionResizeMode(RankingModel::Pupil, QHeaderView::Stretch);
}

}  // namespace

// --- RankingScreen ---

RankingScreen::RankingScreen(CompetitionConsole* competition, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::RankingScreen>()) {
    m_ui->setupUi(this);
    // Closing only hides the screen, so toggleFullScreen keeps reusing the one made in the panel's
    // constructor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(
        QStringLiteral("QWidget#RankingScreen { background: white; }"
                       "QTableView { border: 1px solid rgb(160,150,131);"
                       " gridline-color: rgb(220,214,196); }"));
    applyLayoutFonts(this);
    // About 33 pt rows and 28 pt headers on a 96 dpi screen.
    m_ui->rankingView->horizontalHeader()->setFont(layoutFont("宋体", 38, true));
    setUpRankingView(m_ui->rankingView, competition->ranking(), 18);
    m_ui->rankingView->horizontalHeader()->setMinimumSectionSize(60);
    // Every new set of rows changes the widths the contents need, so the columns are fitted again.
    connect(competition->ranking(), &QAbstractItemModel::modelReset, this,
            &RankingScreen::fitColumns);
    // F11 and Escape both leave the full screen.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

RankingScreen::~RankingScreen() = default;

void RankingScreen::setTexts(const QString& title, const QString& time) {
    m_ui->titleLabel->setText(title);
    m_ui->timeLabel->setText(time);
}

void RankingScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitColumns();
}

// Sizes every column except Pupil to its contents, then shares out the spare width as equal extra
// room. The names' own width is counted before anything is shared.
void RankingScreen::fitColumns() {
    QTableView* view = m_ui->rankingView;
    QHeaderView* header = view->horizontalHeader();
    int others = 0;
    for (int c = 0; c < RankingModel::ColumnCount; ++c) {
        if (c == RankingModel::Pupil) continue;
        view->resizeColumnToContents(c);
        others += header->sectionSize(c);
    }
    // Room between the columns, so that figures side by side never read as one number, as
    // far as the names keep theirs.
    const int names =
        std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(RankingModel::Pupil),
                 header->sectionSizeHint(RankingModel::Pupil));
    // For example, a 1000-pixel viewport with 400 taken by the figures and 300 by the names leaves
    // 300. Each of the 6 columns then gets 300 / 6 = 50, but no more than two average character
    // widths. A negative spare width gives no gap.
    const int spare = view->viewport()->width() - others - names;
    const int gap = std::clamp(spare / (RankingModel::ColumnCount - 1), 0,
                               view->fontMetrics().averageCharWidth() * 2);
    for (int c = 0; c < RankingModel::ColumnCount; ++c)
        if (c != RankingModel::Pupil) header->resizeSection(c, header->sectionSize(c) + gap);
    // Set back to stretch last, so Pupil takes whatever width is still left.
    header->setSectionResizeMode(RankingModel::Pupil, QHeaderView::Stretch);
}

void RankingScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitColumns();
}

// --- CompetitionPanel ---

CompetitionPanel::CompetitionPanel(TeacherConsole* console, QWidget* parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::CompetitionPanel>()),
      m_console(console),
      m_competition(console->competition()) {
    m_ui->setupUi(this);
    applyLayoutFonts(this);
    m_ui->rankingView->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 6px; }"));
    m_ui->rankingView->horizontalHeader()->setFont(layoutFont("宋体", 14));
    // The item data is the range number, which startCompetition and onRangeChanged read back.
    for (int n = 1; n <= net::kCompetitionRangeCount; ++n)
        m_ui->rangeBox->addItem(net::competitionRangeTitle(n), n);
    m_ui->rangeBox->setCurrentIndex(1);
    m_ui->modeBox->addItem(modeText(net::DrillMode::Timed), int(net::DrillMode::Timed));
    m_ui->modeBox->addItem(modeText(net::DrillMode::Count), int(net::DrillMode::Count));
    m_ui->amountBox->setValidator(new QIntValidator(1, kLargestAmount, this));
    m_ui->bankEdit->setText(defaultBankFolder());
    // Called once before the signals are connected, so the amount presets and the bank row match
    // the first selections.
    onModeChanged();
    onRangeChanged();
    setUpRankingView(m_ui->rankingView, m_competition->ranking(), 8);

    m_screen = new RankingScreen(m_competition, this);
    m_clock = new QTimer(this);
    m_clock->setInterval(kClockMilliseconds);
    connect(m_clock, &QTimer::timeout, this, &CompetitionPanel::showTime);

    connect(m_ui->modeBox, &QComboBox::currentIndexChanged, this, &CompetitionPanel::onModeChanged);
    connect(m_ui->rangeBox, &QComboBox::currentIndexChanged, this,
            &CompetitionPanel::onRangeChanged);
    connect(m_ui->bankButton, &QPushButton::clicked, this, &CompetitionPanel::chooseBankFolder);
    connect(m_ui->startButton, &QPushButton::clicked, this, &CompetitionPanel::startCompetition);
    connect(m_ui->endButton, &QPushButton::clicked, this, &CompetitionPanel::endCompetition);
    connect(m_ui->fullScreenButton, &QPushButton::clicked, this,
            &CompetitionPanel::toggleFullScreen);
    connect(m_competition, &CompetitionConsole::changed, this, &CompetitionPanel::onChanged);
    // The refresh the worker queues after starting brings the new state through changed.
    connect(m_competition, &CompetitionConsole::started, this, [this] {
        m_starting = false;
        m_ui->startButton->setEnabled(true);
    });
    connect(m_competition, &CompetitionConsole::startRefused, this, [this](const QString& why) {
        m_starting = false;
        m_ui->startButton->setEnabled(true);
        showMessage(true, why);
    });
    connect(m_competition, &CompetitionConsole::failed, this, [this](const QString& error) {
        // onChanged rewrites this label when the next view arrives.
        m_ui->stateLabel->setText(text("读取比赛失败：") + error);
    });
    onChanged();
}

CompetitionPanel::~CompetitionPanel() = default;

void CompetitionPanel::onModeChanged() {
    const bool timed = m_ui->modeBox->currentData().toInt() == int(net::DrillMode::Timed);
    // The amount field is emptied and refilled with the new mode's presets. Index 1 selects the
    // second preset.
    m_ui->amountBox->clear();
    m_ui->amountBox->addItems(timed ? kTimedPresets : kCountPresets);
    m_ui->amountBox->setCurrentIndex(1);
    m_ui->unitLabel->setText(timed ? text("秒") : text("道"));
}

void CompetitionPanel::onRangeChanged() {
    // The bank folder matters only for the self-made range.
    m_ui->bankRow->setVisible(m_ui->rangeBox->currentData().toInt() == net::kSelfMadeRangeNumber);
}

void CompetitionPanel::chooseBankFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, text("选择自制题库所在的文件夹"),
                                                             m_ui->bankEdit->text());
    // A cancelled dialog returns an empty folder, which keeps the old one.
    if (!folder.isEmpty()) m_ui->bankEdit->setText(folder);
}

void CompetitionPanel::showMessage(bool error, const QString& message) {
    QMessageBox box(error ? QMessageBox::Warning : QMessageBox::Information,
                    window()->windowTitle(), message, QMessageBox::Ok, this);
    centreOver(&box, window());
    box.exec();
}

void CompetitionPanel::startCompetition() {
    // m_starting stays set until started or startRefused, so repeated clicks send one start.
    if (m_starting) return;
    const QString className = m_console->currentClass();
    if (className.isEmpty()) {
        showMessage(true, text("请先在左边选择班级。"));
        return;
    }
    net::CompetitionStart start;
    start.className = className;
    start.rangeNumber = m_ui->rangeBox->currentData().toInt();
    start.rangeTitle = net::competitionRangeTitle(start.rangeNumber);
    start.mode = net::DrillMode(m_ui->modeBox->currentData().toInt());
    bool number = false;
    // The text is parsed again because the validator allows in-between input, such as an empty
    // field. For example, " 300 " gives 300, while "0" is refused.
    start.amount = m_ui->amountBox->currentText().trimmed().toInt(&number);
    if (!number || start.amount < 1 || start.amount > kLargestAmount) {
        showMessage(true, text("比赛的量要是 1 到 %1 之间的整数。").arg(kLargestAmount));
        m_ui->amountBox->setFocus();
        return;
    }
    // The bank is read here, on the window's thread, and its questions and answers travel inside
    // the CompetitionStart.
    if (start.rangeNumber == net::kSelfMadeRangeNumber) {
        QString error;
        if (!readSelfMadeBank(m_ui->bankEdit->text(), &start.bankQuestions, &start.bankAnswers,
                              &error)) {
            showMessage(true, text("读不到自制题库：") + error);
            return;
        }
    }
    m_starting = true;
    m_ui->startButton->setEnabled(false);
    m_ui->stateLabel->setText(text("正在开始比赛……"));
    m_competition->start(start);
}

void CompetitionPanel::endCompetition() {
    // Only a running competition can be ended.
    if (!m_competition->isRunning()) return;
    QMessageBox box(QMessageBox::Question, window()->windowTitle(),
                    text("现在结束%1的比赛吗？排名以此刻为准。").arg(m_competition->watchedClass()),
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so a stray Enter does not end the competition.
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(text("结束比赛"));
    box.button(QMessageBox::No)->setText(text("继续比赛"));
    centreOver(&box, window());
    if (box.exec() != QMessageBox::Yes) return;
    m_competition->end();
}

void CompetitionPanel::toggleFullScreen() {
    if (m_screen->isVisible()) {
        m_screen->close();
        return;
    }
    // The texts are brought up to date before the screen appears.
    showTime();
    m_screen->showFullScreen();
    m_screen->raise();
    m_screen->activateWindow();
}

void CompetitionPanel::onChanged() {
    const bool present = m_competition->hasCompetition();
    const bool running = m_competition->isRunning();
    // End needs a running competition. The export needs only a shown one, running or ended.
    m_ui->endButton->setEnabled(running);
    m_ui->exportButton->setEnabled(present);
    if (!present) {
        m_ui->stateLabel->setText(
            m_competition->watchedClass().isEmpty()
                ? text("请在左边选择班级。")
                : text("%1现在没有比赛。").arg(m_competition->watchedClass()));
    } else {
        const net::CompetitionInfo& c = m_competition->info();
        m_ui->stateLabel->setText(
            text("%1%2　%3 %4　%5 开始")
                .arg(running ? text("比赛中：") : text("已结束："), c.rangeTitle, modeText(c.mode),
                     amountText(c.mode, c.amount),
                     c.startsAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"))));
    }
    // The columns are fitted to the new rows, and Pupil is set to stretch again so it takes the
    // rest of the width.
    m_ui->rankingView->resizeColumnsToContents();
    m_ui->rankingView->horizontalHeader()->setSectionResizeMode(RankingModel::Pupil,
                                                                QHeaderView::Stretch);
    // The count-down is redrawn only while a competition runs.
    if (running)
        m_clock->start();
    else
        m_clock->stop();
    showTime();
}

QString CompetitionPanel::timeText() const {
    if (!m_competition->hasCompetition()) return QString();
    if (!m_competition->isRunning()) return text("比赛已结束");
    // Checked in this order: no competition, ended, not yet begun, time left, then simply running.
    // The wait is rounded up, so 3.2 seconds shows 4.
    if (const std::optional<double> toStart = m_competition->secondsToStart();
        toStart && *toStart > 0)
        return text("即将开始 %1").arg(int(std::ceil(*toStart)));
    if (const std::optional<double> left = m_competition->secondsLeft())
        return text("剩余 ") + clockText(*left);
    // Reached by a running count competition once it has begun, since it has no time left to show.
    return text("比赛进行中");
}

void CompetitionPanel::showTime() {
    const QString time = timeText();
    m_ui->timeLabel->setText(time);
    // The title shows the class and range when a competition is shown, and the class alone
    // otherwise.
    const QString title =
        m_competition->hasCompetition()
            ? text("%1　%2").arg(m_competition->watchedClass(), m_competition->info().rangeTitle)
            : m_competition->watchedClass();
    m_screen->setTexts(title, time);
}

}  // namespace numora::teacher
