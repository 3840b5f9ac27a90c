#pragma once

// The console's "班级比赛" tab: a new competition's settings for the chosen class, the shown
// competition's state and count-down, its live ranking, its end, and the ranking full screen
// for a projector (F11). It shows what CompetitionConsole holds and never waits for the
// server.

#include <QWidget>
#include <memory>

namespace Ui {
class CompetitionPanel;
class RankingScreen;
}  // namespace Ui

class QTimer;

namespace numora::teacher {

class CompetitionConsole;
class TeacherConsole;

// The ranking alone, in type large enough for the back of a classroom; F11 or Escape close it.
class RankingScreen : public QWidget {
    Q_OBJECT
  public:
    explicit RankingScreen(CompetitionConsole* competition, QWidget* parent = nullptr);
    ~RankingScreen() override;

    Ui::RankingScreen* ui() { return m_ui.get(); }
    void setTexts(const QString& title, const QString& time);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitColumns();

    std::unique_ptr<Ui::RankingScreen> m_ui;
};

class CompetitionPanel : public QWidget {
    Q_OBJECT
  public:
    CompetitionPanel(TeacherConsole* console, QWidget* parent = nullptr);
    ~CompetitionPanel() override;

    Ui::CompetitionPanel* ui() { return m_ui.get(); }
    RankingScreen* rankingScreen() { return m_screen; }

    // The buttons' work, callable from the tests.
    void startCompetition();
    void endCompetition();  // asks first
    void toggleFullScreen();
    // The time line as shown: the count-down of a timed competition, else its state.
    QString timeText() const;

  private:
    void onModeChanged();
    void onRangeChanged();
    void chooseBankFolder();
    void onChanged();
    void showTime();
    void showMessage(bool error, const QString& text);

    std::unique_ptr<Ui::CompetitionPanel> m_ui;
    TeacherConsole* m_console;
    CompetitionConsole* m_competition;
    RankingScreen* m_screen = nullptr;
    QTimer* m_clock = nullptr;
    bool m_starting = false;
};

}  // namespace numora::teacher
