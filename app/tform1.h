#pragma once

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "files/question_bank.h"
#include "platform/dialogs.h"

namespace numora {

class BevelPanel;
class DrillSession;
class DrillView;
class ByteLabel;
class ChartModule;
class FlatGroupBox;
class FlatPanel;
class FramedImage;
class HintStatusBar;
class HintTracker;
class RecordMemo;
class RowListModel;
class Sound;
class TantLabel;
class UrlOpener;
class WindowFrame;
class XpButton;
class XpUrl;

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

// The answer box: reports each key going down and each character typed before the edit
// takes it, so the window's handlers can act on Enter and refuse letters.
class AnswerEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit AnswerEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    std::function<void(int key)> onKeyDown;      // Windows key code (13 = Enter)
    std::function<void(QChar& key)> onKeyPress;  // set key to 0 to drop the character

  protected:
    void keyPressEvent(QKeyEvent* event) override;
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

    // Runs a handler through the guard: an error ends it and shows the default error box.
    void guarded(const std::function<void()>& handler);

    // ---- the frame and the client panel ----
    WindowFrame* XP_Form1 = nullptr;
    QWidget* Panel2 = nullptr;
    HintStatusBar* StatusBar1 = nullptr;
    HintTracker* hintTracker = nullptr;

    // ---- control panel ----
    FlatPanel* FlatPanel1 = nullptr;
    TantLabel* antLabel1 = nullptr;
    QLabel* Label20 = nullptr;
    QComboBox* FlatComboBox1 = nullptr;
    QLabel* Label21 = nullptr;
    QComboBox* FlatComboBox2 = nullptr;
    QLabel* Label22 = nullptr;
    QComboBox* FlatComboBox3 = nullptr;
    XpButton* FlatButton6 = nullptr;
    XpButton* FlatButton1 = nullptr;
    XpButton* FlatButton7 = nullptr;
    XpButton* XP_Button1 = nullptr;
    XpButton* FlatButton8 = nullptr;
    XpButton* FlatButton2 = nullptr;
    XpUrl* XP_Url1 = nullptr;

    // ---- welcome screen ----
    FlatPanel* FlatPanel2 = nullptr;
    FramedImage* DsFramedImage1 = nullptr;

    // ---- training screen ----
    BevelPanel* Panel1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    FlatGroupBox* FlatGroupBox1 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    ByteLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    AnswerEdit* FlatEdit2 = nullptr;
    QPushButton* FlatButton5 = nullptr;
    XpButton* FlatButton3 = nullptr;
    XpButton* FlatButton4 = nullptr;
    RecordMemo* FlatMemo1 = nullptr;
    RowList FlatListBox1;  // the question list
    RowList FlatListBox2;  // the answer list
    Sound* MediaPlayer1 = nullptr;

    // ---- query screen ----
    FlatPanel* FlatPanel3 = nullptr;
    QLabel* Label8 = nullptr;
    QPlainTextEdit* FlatMemo2 = nullptr;
    XpButton* FlatButton18 = nullptr;
    XpButton* FlatButton19 = nullptr;
    QWidget* ProgressChart1 = nullptr;  // built when first asked for, in FlatMemo2's place

    // ---- editor screen ----
    FlatPanel* FlatPanel4 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QListView* ListBox7 = nullptr;
    QListView* ListBox8 = nullptr;
    RowListModel* ListBox7Rows = nullptr;
    RowListModel* ListBox8Rows = nullptr;
    QLineEdit* FlatEdit6 = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* FlatEdit7 = nullptr;
    XpButton* FlatButton13 = nullptr;
    XpButton* FlatButton14 = nullptr;
    XpButton* FlatButton15 = nullptr;
    XpButton* FlatButton16 = nullptr;
    XpButton* FlatButton17 = nullptr;
    XpButton* FlatButton11 = nullptr;
    XpButton* FlatButton12 = nullptr;

    // ---- info screen ----
    FlatPanel* FlatPanel5 = nullptr;
    FlatPanel* FlatPanel7 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label29 = nullptr;
    QPlainTextEdit* FlatMemo3 = nullptr;

    // ---- components without a window ----
    QTimer Timer1;
    OpenDialogState OpenDialog1;

    Dialogs& dialogs() { return *m_services.dialogs; }
    // Builds the training, query, editor and info screens if they are not built yet.
    void ensureHiddenScreens();
    const TForm1Services& services() const { return m_services; }
    DrillSession& session() { return *m_session; }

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

    TForm1Services m_services;
    std::unique_ptr<DrillView> m_drillView;
    std::unique_ptr<DrillSession> m_session;
    bool m_editorListsChanging = false;  // the editor itself is changing its lists
    bool m_hiddenScreensBuilt = false;
    bool m_ending = false;  // endProgram ran
    // The chart's module, loaded with ProgressChart1.
    ChartModule* m_chartModule = nullptr;
};

// Typing into a drop-down box selects the row whose text it matches exactly, or none; the
// typed text stays.
void selectRowMatchingText(QComboBox* box, const QString& text);

// Replaces a drop-down box's list without touching its text; no row is selected afterwards.
void replaceComboItems(QComboBox* box, const QStringList& items);

}  // namespace numora
