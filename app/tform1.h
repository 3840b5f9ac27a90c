#pragma once

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QListView>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "drill/pupils.h"
#include "net/competition_calls.h"
#include "platform/dialogs.h"
#include "tools/bank_editor.h"
#include "tools/record_viewer.h"

// The forms, compiled by uic.
#include "ui_client_area.h"
#include "ui_control_panel.h"
#include "ui_editor_screen.h"
#include "ui_info_screen.h"
#include "ui_query_screen.h"
#include "ui_training_screen.h"
#include "ui_welcome_screen.h"

namespace numora {

class DrillSession;
class DrillView;
class ChartModule;
class HintTracker;
class Sound;
class UrlOpener;
class WindowFrame;
struct AnsweredQuestion;
struct FinishedDrill;
namespace net {
class NetClient;
}

// What the window needs from outside: the dialogs, the sound, the browser, the program's
// own path, today's date and how to end the program. Tests pass fakes.
struct TForm1Services {
    Dialogs* dialogs = nullptr;
    Sound* sound = nullptr;
    UrlOpener* urls = nullptr;
    QString programFile;              // full path of the running program file
    std::function<QDate()> today;     // the start-up date
    std::function<void()> terminate;  // ends the program once the running handler returns
    // Builds the screens hidden at start after the window's first paint (the program does;
    // tests want every control at once).
    bool buildHiddenScreensAfterFirstPaint = false;
};

// The program's one window. Its controls, with their places, texts, hints, fonts, colours,
// tab and stacking order, are declared in the forms in app/forms; the window sets them up,
// adds what a form cannot hold and wires each control's event to its handler. The handlers
// are short adapters in app/: the drill's forward to the window's drill session.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(const TForm1Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- handlers ----
    void FormCreate();
    void ShowHint(const QString& hint);
    // Control panel and drill setup
    void FlatComboBox1Change();
    void FlatComboBox2Change();
    void FlatComboBox3Change();
    void FlatButton6Click();
    void FlatButton1Click();
    // Answer step
    void FlatEdit2KeyDown(int key);
    void FlatEdit2KeyPress(QChar& key);
    void FlatButton5Click();
    // Clock and ending
    void Timer1Timer();
    void FlatButton2Click();
    // Screens
    void XP_Button1Click();
    void XP_Url1Press();
    // Record viewer
    void FlatButton7Click();
    void FlatButton18Click();
    void FlatButton19Click();
    // Bank editor
    void FlatButton8Click();
    void ListBox7Click();
    void ListBox8Click();
    void FlatButton11Click();
    void FlatButton12Click();
    void FlatButton13Click();
    void FlatButton14Click();
    void FlatButton15Click();
    void FlatButton16Click();
    void FlatButton17Click();
    // Pupils (app/pupil_handlers.cpp)
    void PupilLinkPress();

    // Runs a handler through the guard: an error ends it and shows the default error box.
    void guarded(const std::function<void()>& handler);

    // ---- the frame and the client panel ----
    WindowFrame* XP_Form1 = nullptr;
    QWidget* Panel2 = nullptr;
    HintTracker* hintTracker = nullptr;

    // ---- the controls, one struct per form in app/forms ----
    // The screens' panels and the status bar, inside Panel2.
    Ui::ClientArea ui{};
    Ui::ControlPanel controls{};
    Ui::WelcomeScreen welcome{};
    // The screens hidden at start: their controls are null until ensureHiddenScreens().
    Ui::TrainingScreen training{};
    Ui::QueryScreen query{};
    Ui::EditorScreen editor{};
    Ui::InfoScreen info{};

    // ---- what the forms cannot hold ----
    Sound* MediaPlayer1 = nullptr;
    QWidget* ProgressChart1 = nullptr;  // built when first asked for, in FlatMemo2's place
    QTimer Timer1;
    OpenDialogState OpenDialog1;

    // The program's folder, no trailing separator, from FormCreate on.
    QString BaseDir;

    Dialogs& dialogs() { return *m_services.dialogs; }
    // Builds the training, query, editor and info screens if they are not built yet.
    void ensureHiddenScreens();
    const TForm1Services& services() const { return m_services; }
    const DrillSession& session() const { return *m_session; }
    const RecordViewer& recordViewer() const { return m_recordViewer; }
    const BankEditor& bankEditor() const { return m_bankEditor; }
    const PupilChoice& pupils() const { return m_pupils; }
    // The network edition's link to the school's server; null in the stand-alone edition.
    net::NetClient* netClient() const { return m_net; }
    // The class's roster as last heard of (the cache, then the server).
    const QStringList& roster() const { return m_roster; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The frame's close button and the system's close command leave as the end button does.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControlPanel();
    void buildWelcomeScreen();
    void buildTrainingScreen();
    void buildQueryScreen();
    void buildEditorScreen();
    void buildInfoScreen();
    void wireControlPanel();
    void wireHiddenScreens();
    template <class Signal, class Sender>
    void on(Sender* sender, Signal signal, void (TForm1::*handler)());

    void selectEditorRow(QListView* list);
    void showRecordText();
    // Ends the program once; the close that ending the program may bring is then let through.
    void endProgram();

    // Pupils (app/pupil_handlers.cpp): the choice the settings make, the link and the
    // log-in's step.
    void setUpPupils();
    // Runs the pupil dialog; false for "取消".
    bool askPupil();
    void showPupil();
    std::optional<QString> pupilStepAtLogIn();

    // The network edition (app/network_handlers.cpp).
    void setUpNetwork();
    void showNetworkStatus();
    void submitDrill(const FinishedDrill& drill);
    // The pupil of the roster who logs in, asked when none is chosen yet; nullopt stops.
    std::optional<QString> rosterPupilAtLogIn();
    // The drill session's links to the window: who drills, and where its drill goes.
    void wireSession();

    // Class competitions (app/competition_handlers.cpp).
    void setUpCompetitions();
    void competitionChanged(const std::optional<net::Competition>& competition);
    void joinCompetitionWhenFree();
    void competitionJoined(const QUuid& competition, const QString& refusal);
    // The competition this window's pupil takes part in is still the class's running one.
    bool joinedIsRunning() const;
    void countDown();
    void followCompetitionClock();
    void sendCompetitionAnswer(int number, const AnsweredQuestion& answer);
    void endCompetitionDrill();
    void afterCompetitionStep();
    void lockChoices(bool locked);
    void startNextRound();

    TForm1Services m_services;
    std::unique_ptr<DrillView> m_drillView;
    std::unique_ptr<DrillSession> m_session;
    RecordViewer m_recordViewer;
    // Its lists are the models of the editor's two list views.
    BankEditor m_bankEditor;
    bool m_hiddenScreensBuilt = false;
    bool m_ending = false;  // endProgram ran
    PupilChoice m_pupils;   // who drills in this run
    // The chart's module, loaded with ProgressChart1.
    ChartModule* m_chartModule = nullptr;
    net::NetClient* m_net = nullptr;
    QStringList m_roster;
    int m_waitingDrills = 0;
    int m_rejectedDrills = 0;
    // The class's running competition, and the pupil taking part in it from this window.
    std::optional<net::Competition> m_competition;
    std::optional<net::CompetitionPupil> m_competitionPupil;
    QSet<QUuid> m_doneCompetitions;  // drilled or declined in this run: not joined again
    QTimer m_countdown;
    QLabel* m_countdownLabel = nullptr;
    bool m_joining = false;
    QByteArray m_firstQuestionCaption;  // the question label's bytes before any drill
};

// The network edition's folder of the account the program runs as: job/.net/<user id>, for
// its outbox and its copy of the roster.
QString networkAccountFolder(const QString& baseDir);

// Typing into a drop-down box selects the row whose text it matches exactly, or none; the
// typed text stays.
void selectRowMatchingText(QComboBox* box, const QString& text);

// Replaces a drop-down box's list without touching its text; no row is selected afterwards.
void replaceComboItems(QComboBox* box, const QStringList& items);

}  // namespace numora
