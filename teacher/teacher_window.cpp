/*
 * Main window of the teacher's console: it shows TeacherConsole's class list, class table and
 * wrong-question table through sort proxies, adds the competition tab, and turns its buttons into
 * console calls and CSV files. Data flows one way: the console's signals update the views and the
 * status bar, while selections and buttons call into the console, which answers later by signal.
 * Before the class table is reset, the selected drill is remembered by pupil and start time and is
 * selected again when tableUpdated arrives. Files are chosen through the Dialogs object passed in.
 */
#include "teacher/teacher_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTime>

#include "base/app_error.h"
#include "files/file_writer.h"
#include "files/regular_file.h"
#include "files/rows.h"
#include "net/class_table_csv.h"
#include "net/roster_csv.h"
#include "platform/dialogs.h"
#include "platform/png_image.h"
#include "teacher/competition_panel.h"
#include "teacher/pupil_chart.h"
#include "teacher/teacher_console.h"
#include "ui_competition_panel.h"
#include "ui_teacher_window.h"
#include "widgets/flat_style.h"

namespace numora::teacher {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// How many of a roster's problems a message box lists; the rest are counted.
constexpr int kProblemsShown = 20;

// Shared by both tables: row numbers are hidden and each row is the font's line height plus 8
// pixels high.
void setUpView(QTableView* view, QSortFilterProxyModel* proxy) {
    view->setModel(proxy);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSortIndicatorShown(true);
}

}  // namespace

TeacherWindow::TeacherWindow(TeacherConsole* console, Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent),
      m_ui(std::make_unique<Ui::TeacherWindow>()),
      m_console(console),
      m_dialogs(dialogs) {
    m_ui->setupUi(this);
    setWindowIcon(QIcon(QPixmap::fromImage(readPng(QStringLiteral(":/numora/icon64.png")))));
    setFont(layoutFont("MS Sans Serif", 13));
    setStyleSheet(flatControlStyleSheet() +
                  QStringLiteral("QTableView { border: 1px solid rgb(160,150,131);"
                                 " gridline-color: rgb(220,214,196); }"
                                 "QListWidget::item { padding: 3px 4px; }"));
    applyLayoutFonts(this);
    m_ui->tableView->horizontalHeader()->setFont(layoutFont("宋体", 14));
    m_ui->wrongView->horizontalHeader()->setFont(layoutFont("宋体", 14));
    m_ui->wrongHint->setStyleSheet(QStringLiteral("color: rgb(128,0,128);"));
    m_ui->splitter->setStretchFactor(1, 1);
    m_ui->splitter->setSizes({150, 910});

    m_tableProxy = new QSortFilterProxyModel(this);
    m_tableProxy->setSourceModel(m_console->table());
    // Sorting reads kSortRole from the model instead of the shown text, and strings compare
    // locale-aware.
    m_tableProxy->setSortRole(kSortRole);
    m_tableProxy->setSortLocaleAware(true);
    setUpView(m_ui->tableView, m_tableProxy);
    m_ui->tableView->horizontalHeader()->setStretchLastSection(true);
    // The table opens with the newest drill on top.
    m_ui->tableView->sortByColumn(ClassTableModel::Started, Qt::DescendingOrder);

    m_wrongProxy = new QSortFilterProxyModel(this);
    m_wrongProxy->setSourceModel(m_console->wrongQuestions());
    m_wrongProxy->setSortRole(kSortRole);
    m_wrongProxy->setSortLocaleAware(true);
    setUpView(m_ui->wrongView, m_wrongProxy);
    // Wrong questions open in rank order, with the question column taking all the spare width.
    m_ui->wrongView->sortByColumn(WrongQuestionsModel::Rank, Qt::AscendingOrder);
    m_ui->wrongView->horizontalHeader()->setSectionResizeMode(WrongQuestionsModel::Question,
                                                              QHeaderView::Stretch);

    // The panel is given the console itself and reaches the competition through it; the panel's
    // export button is wired here because exportRanking needs the window's saveCsv and status
    // line.
    m_competitionPanel = new CompetitionPanel(m_console, this);
    m_ui->tabs->addTab(m_competitionPanel, text("班级比赛"));
    // The projector's view from anywhere in the window; the view itself closes on F11 or Esc.
    auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(fullScreen, &QShortcut::activated, this, [this] {
        // The competition tab is brought forward before toggling, so F11 works from any tab.
        m_ui->tabs->setCurrentWidget(m_competitionPanel);
        m_competitionPanel->toggleFullScreen();
    });
    connect(m_competitionPanel->ui()->exportButton, &QPushButton::clicked, this,
            &TeacherWindow::exportRanking);

    m_serverLabel = new QLabel(this);
    m_stateLabel = new QLabel(this);
    statusBar()->addWidget(m_stateLabel, 1);
    statusBar()->addPermanentWidget(m_serverLabel);

    connect(m_console, &TeacherConsole::classesChanged, this, &TeacherWindow::onClassesChanged);
    connect(m_console, &TeacherConsole::tableUpdated, this, &TeacherWindow::onTableUpdated);
    // rememberSelection runs on modelAboutToBeReset, while the old rows can still be read;
    // onTableUpdated selects the same drill again afterwards.
    connect(m_console->table(), &QAbstractItemModel::modelAboutToBeReset, this,
            &TeacherWindow::rememberSelection);
    connect(m_console, &TeacherConsole::connectionChanged, this,
            &TeacherWindow::onConnectionChanged);
    connect(m_console, &TeacherConsole::failed, this, &TeacherWindow::onFailed);
    connect(m_console, &TeacherConsole::rosterImported, this, &TeacherWindow::onRosterImported);
    connect(m_console, &TeacherConsole::rosterImportFailed, this,
            &TeacherWindow::onRosterImportFailed);
    connect(m_ui->classList, &QListWidget::itemSelectionChanged, this,
            &TeacherWindow::onClassSelected);
    connect(m_ui->tableView, &QTableView::doubleClicked, this, &TeacherWindow::showChart);
    connect(m_ui->refreshButton, &QPushButton::clicked, m_console, &TeacherConsole::refresh);
    connect(m_ui->exportButton, &QPushButton::clicked, this, &TeacherWindow::exportTable);
    connect(m_ui->importButton, &QPushButton::clicked, this, &TeacherWindow::importRoster);

    // Filled once from the console's list, because the classesChanged of the log-in was emitted
    // before this window existed.
    onClassesChanged(m_console->classes());
    showStatus();

    // The first size fits the screen it opens on: a classroom's projector laptop may have
    // 1024 pixels or fewer. What is left for the frame is a guess; the layout's minimum holds.
    if (const QScreen* screen = this->screen()) {
        // Leaves 32 by 64 pixels of the available area for the frame: a screen with 1024x728
        // available gives 992x664. boundedTo shrinks the designed size to that, and expandedTo
        // keeps at least the layout's minimum even where that exceeds the screen.
        const QSize room = screen->availableGeometry().size() - QSize(32, 64);
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    }
}

TeacherWindow::~TeacherWindow() = default;

QString TeacherWindow::exportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used only when the platform names one that exists as a folder;
    // otherwise the home folder.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void TeacherWindow::onClassesChanged(const QStringList& classes) {
    const QString current = m_console->currentClass();
    {
        // Signals are blocked while the list is cleared and refilled, so onClassSelected is not
        // reached and no class is chosen again; the current class is reselected by exact name, and
        // if it has vanished nothing is selected while the console keeps it.
        const QSignalBlocker block(m_ui->classList);
        m_ui->classList->clear();
        m_ui->classList->addItems(classes);
        const QList<QListWidgetItem*> found = m_ui->classList->findItems(current, Qt::MatchExactly);
        if (!found.isEmpty()) found.first()->setSelected(true);
    }
    m_ui->exportButton->setEnabled(!current.isEmpty());
    if (classes.isEmpty()) {
        m_stateLabel->setText(text("服务器上还没有班级：请先导入名单。"));
        return;
    }
    // The first class at once, so the window never opens empty.
    if (current.isEmpty()) m_ui->classList->item(0)->setSelected(true);
}

void TeacherWindow::onClassSelected() {
    const QList<QListWidgetItem*> selected = m_ui->classList->selectedItems();
    if (selected.isEmpty()) return;
    const QString className = selected.first()->text();
    // chooseClass returns early for the class already chosen, so reselecting it only rewrites the
    // title and the status line.
    m_console->chooseClass(className);
    m_ui->titleLabel->setText(className + text(" 成绩"));
    m_ui->exportButton->setEnabled(true);
    showStatus();
}

// Reads the source model before it resets; the row check skips a proxy index that no longer maps
// to an existing row. An empty pupil name afterwards means no selection is remembered.
void TeacherWindow::rememberSelection() {
    const QModelIndexList rows = m_ui->tableView->selectionModel()->selectedRows();
    m_selectedPupil.clear();
    m_selectedStart = QDateTime();
    if (rows.isEmpty()) return;
    const QModelIndex index = m_tableProxy->mapToSource(rows.first());
    if (!index.isValid() || index.row() >= m_console->table()->rowCount()) return;
    const net::ClassTableRow& r = m_console->table()->drill(index.row()).row;
    m_selectedPupil = r.pupil;
    m_selectedStart = r.startedAt;
}

// The pair of pupil and start time serves as the drill's identity here; the first matching row is
// selected through the proxy, and if the drill is gone nothing is selected.
void TeacherWindow::onTableUpdated() {
    m_ui->tableView->resizeColumnsToContents();
    if (!m_selectedPupil.isEmpty()) {
        const ClassTableModel* table = m_console->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            const net::ClassTableRow& r = table->drill(row).row;
            if (r.pupil != m_selectedPupil || r.startedAt != m_selectedStart) continue;
            m_ui->tableView->selectRow(m_tableProxy->mapFromSource(table->index(row, 0)).row());
            break;
        }
    }
    showStatus();
}

void TeacherWindow::showStatus() {
    if (!m_console->isLoggedIn()) return;
    const net::ServerSettings& s = m_console->settings();
    // An empty host is shown as localhost; the line names the user, host, port and database, never
    // the password.
    m_serverLabel->setText(text("教师：%1　服务器：%2:%3/%4")
                               .arg(s.user, s.host.isEmpty() ? QStringLiteral("localhost") : s.host)
                               .arg(s.port)
                               .arg(s.dbname));
    const QString className = m_console->currentClass();
    if (className.isEmpty()) {
        m_stateLabel->setText(text("请在左边选择班级。"));
        return;
    }
    // The time shown is local and marks when this line was written, that is when the table arrived
    // or the class was chosen, not any time from the server.
    m_stateLabel->setText(text("%1：%2 次训练，更新于 %3")
                              .arg(className)
                              .arg(m_console->table()->rowCount())
                              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

void TeacherWindow::onConnectionChanged(bool online, const QString& error) {
    // Coming back online only rewrites the status line, because the console itself fetches the
    // classes and tables again.
    if (online)
        showStatus();
    else
        m_stateLabel->setText(text("与服务器的连接中断，正在重连：") + error);
}

void TeacherWindow::onFailed(const QString& error) {
    m_stateLabel->setText(text("读取失败：") + error);
}

void TeacherWindow::showError(const QString& message) {
    QMessageBox box(QMessageBox::Critical, windowTitle(), message, QMessageBox::Ok, this);
    centreOver(&box, this);
    box.exec();
}

void TeacherWindow::showChart(const QModelIndex& proxyIndex) {
    const QModelIndex index = m_tableProxy->mapToSource(proxyIndex);
    if (!index.isValid()) return;
    // The double-clicked row's pupil gets a chart of all their drills in the class table, with the
    // clicked drill ringed.
    const net::NamedDrill& drill = m_console->table()->drill(index.row());
    showPupilChart(drill.row.pupil, pupilChartPoints(m_console->table()->drills(), drill.row.pupil),
                   drillChartPath(drill), this);
}

// Returns false both when the dialog is cancelled and when the write fails, the error shown in a
// box in the second case; savedTo is written only on success.
bool TeacherWindow::saveCsv(const QString& title, const QString& fileName, const QByteArray& bytes,
                            QString* savedTo) {
    SaveDialogState save{title, exportFolder(), fileName, text("表格文件（*.csv）|*.csv"),
                         QStringLiteral("csv")};
    if (!m_dialogs->saveFile(save)) return false;
    try {
        writeFileAtomically(save.fileName, bytes);
    } catch (const AppError& e) {
        showError(e.message());
        return false;
    }
    *savedTo = save.fileName;
    return true;
}

void TeacherWindow::exportTable() {
    const QString className = m_console->currentClass();
    if (className.isEmpty()) return;
    QString path;
    // Exports the source model's rows, so the view's current sort order does not affect the file.
    if (!saveCsv(text("导出表格"), text("成绩汇总.csv"),
                 net::classTableCsv(m_console->table()->rows()), &path))
        return;
    m_stateLabel->setText(
        text("已导出 %1 次训练到 %2").arg(m_console->table()->rowCount()).arg(path));
}

void TeacherWindow::exportRanking() {
    CompetitionConsole* competition = m_console->competition();
    // Nothing is exported until a competition is shown.
    if (!competition->hasCompetition()) return;
    // The ranking as shown: what the server last said, the same rows the window lists.
    const QList<net::RankingRow> rows = competition->ranking()->rows();
    QString path;
    if (!saveCsv(text("导出排名"), text("比赛排名.csv"), net::rankingCsv(rows), &path)) return;
    m_stateLabel->setText(text("已导出 %1 名学生的比赛排名到 %2").arg(rows.size()).arg(path));
}

// The whole file is read and checked locally first; any problem refuses the whole import and
// nothing is sent. At most kProblemsShown problems are listed: with 25 problems, 20 lines appear
// and then a count of 5 more.
void TeacherWindow::importRoster() {
    OpenDialogState open{exportFolder(), text("名单文件（*.csv）|*.csv"), QString()};
    if (!m_dialogs->openFile(open)) return;
    net::ParsedRoster roster;
    try {
        roster = net::readRosterFile(open.fileName);
    } catch (const AppError& e) {
        showError(e.message());
        return;
    }
    const QString name = QFileInfo(open.fileName).fileName();
    if (!roster.problems.isEmpty()) {
        QStringList lines;
        for (qsizetype i = 0; i < roster.problems.size() && i < kProblemsShown; ++i)
            lines << text("第%1行：%2").arg(roster.problems[i].line).arg(roster.problems[i].text);
        if (roster.problems.size() > kProblemsShown)
            lines << text("……还有 %1 处问题").arg(roster.problems.size() - kProblemsShown);
        showError(text("名单 %1 有错误，没有导入任何学生：\n\n").arg(name) + lines.join('\n'));
        return;
    }
    if (roster.entries.isEmpty()) {
        showError(text("名单 %1 里没有学生。").arg(name));
        return;
    }
    // The file name is kept for the result messages, and the import button stays disabled until
    // rosterImported or rosterImportFailed enables it again.
    m_importedFile = name;
    m_ui->importButton->setEnabled(false);
    m_stateLabel->setText(text("正在导入名单 %1……").arg(name));
    m_console->importRoster(roster.entries);
}

// The class list refreshes without help here, because the console asks for the classes again after
// every successful import.
void TeacherWindow::onRosterImported(int added, int existing) {
    m_ui->importButton->setEnabled(true);
    m_stateLabel->setText(text("名单 %1 已导入：新增 %2 名学生，%3 名已在名单上。")
                              .arg(m_importedFile)
                              .arg(added)
                              .arg(existing));
}

void TeacherWindow::onRosterImportFailed(int line, const QString& error) {
    m_ui->importButton->setEnabled(true);
    m_stateLabel->clear();
    // A line of 0 or less means the failure belongs to no roster line, so no line number is shown.
    const QString where = line > 0 ? text("第%1行：").arg(line) : QString();
    showError(text("名单 %1 没有导入：").arg(m_importedFile) + where + error);
}

}  // namespace numora::teacher
