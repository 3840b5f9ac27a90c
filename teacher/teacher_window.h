#pragma once

// The teacher's console window: the classes, the chosen class's table and its wrong questions,
// the export of the table and the roster import. It shows what TeacherConsole holds and
// never waits for the server.

#include <QDateTime>
#include <QMainWindow>
#include <memory>

namespace Ui {
class TeacherWindow;
}

class QLabel;
class QModelIndex;
class QSortFilterProxyModel;

namespace numora {
class Dialogs;
}

namespace numora::teacher {

class CompetitionPanel;
class TeacherConsole;

class TeacherWindow : public QMainWindow {
    Q_OBJECT
  public:
    // dialogs: the open and save dialogs (a seam for the tests).
    TeacherWindow(TeacherConsole* console, Dialogs* dialogs, QWidget* parent = nullptr);
    ~TeacherWindow() override;

    Ui::TeacherWindow* ui() { return m_ui.get(); }
    QSortFilterProxyModel* tableProxy() { return m_tableProxy; }
    CompetitionPanel* competitionPanel() { return m_competitionPanel; }

    // The folder the export's save dialog starts in: the documents folder, else home.
    static QString exportFolder();

    // The buttons' work, callable from the tests.
    void exportTable();
    void exportRanking();
    void importRoster();

  private:
    void onClassesChanged(const QStringList& classes);
    void onClassSelected();
    void onTableUpdated();
    void rememberSelection();
    void onConnectionChanged(bool online, const QString& error);
    void onFailed(const QString& error);
    void onRosterImported(int added, int existing);
    void onRosterImportFailed(int line, const QString& error);
    void showChart(const QModelIndex& proxyIndex);
    void showStatus();
    void showError(const QString& text);
    // Asks where, in the save dialog that starts in exportFolder(), and writes the bytes
    // there whole or not at all; false when cancelled or failed (and told).
    bool saveCsv(const QString& title, const QString& fileName, const QByteArray& bytes,
                 QString* savedTo);

    std::unique_ptr<Ui::TeacherWindow> m_ui;
    TeacherConsole* m_console;
    Dialogs* m_dialogs;
    QSortFilterProxyModel* m_tableProxy = nullptr;
    QSortFilterProxyModel* m_wrongProxy = nullptr;
    QLabel* m_serverLabel = nullptr;
    QLabel* m_stateLabel = nullptr;
    CompetitionPanel* m_competitionPanel = nullptr;
    QString m_importedFile;  // the roster file being imported, for its messages
    // The drill selected before the table was replaced (pupil and start), selected again after.
    QString m_selectedPupil;
    QDateTime m_selectedStart;
};

}  // namespace numora::teacher
