/*
 * Builds and wires the program's main window. The constructor makes the window frameless and
 * covers it with a WindowFrame, whose client panel receives the client-area form. It then builds
 * the control panel and the welcome screen at once. The training, query, editor and info screens
 * are built by ensureHiddenScreens, either straight away or after the frame's first paint when the
 * services ask for that. Each control's signal reaches its handler through on() and guarded(),
 * which build the hidden screens first and run the handler under runGuarded with the window's
 * dialogs.
 */
#include "app/tform1.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "app/hint_tracker.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app/window_drill_view.h"
#include "app/window_frame.h"
#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "platform/guard.h"
#include "platform/jpeg.h"
#include "platform/png_image.h"
#include "widgets/flat_style.h"
#include "widgets/xp_url.h"

namespace numora {

namespace {

// The drop-down boxes start with no row selected, showing the text their form gives them.
// Choosing from the list is their only completion.
void startWithNoRowSelected(QComboBox* box) {
    // The form's text is read first because an editable box empties its edit text when the index
    // becomes -1; setEditText puts it back.
    const QString text = box->currentText();
    box->setCompleter(nullptr);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}  // namespace

void selectRowMatchingText(QComboBox* box, const QString& text) {
    // findText gives -1 when no item matches exactly. Typing "10" where a row reads "10" selects
    // that row; typing "100" with no such row selects none.
    const int row = box->findText(text, Qt::MatchExactly);
    if (row == box->currentIndex()) return;
    // setCurrentIndex rewrites the edit text and moves the cursor, so the typed text and the
    // cursor position are restored and typing goes on where it was.
    const int cursor = box->lineEdit()->cursorPosition();
    box->setCurrentIndex(row);
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(cursor);
}

void replaceComboItems(QComboBox* box, const QStringList& items) {
    // clear() empties the edit text, so the text is saved and set again after the new items.
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Members are initialised in declaration order: the services are copied first, and the view exists
// before the session that takes a reference to it.
TForm1::TForm1(const TForm1Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_services(services),
      m_drillView(std::make_unique<WindowDrillView>(*this)),
      m_session(std::make_unique<DrillSession>(*m_drillView)) {
    initNumoraResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(u("Numora V1.0 －单机版"));
    // What task bars show for the window: the application's title, not the caption.
    setWindowIconText(QString::fromUtf8(kApplicationTitle));
    setWindowIcon(QIcon(QPixmap::fromImage(readPng(QStringLiteral(":/numora/icon64.png")))));
    setFont(layoutFont("MS Sans Serif", 11));
    setMinimumSize(WindowFrame::kMinimumSize, WindowFrame::kMinimumSize);
    resize(674, 424);
    // Centred on the screen when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The window is centred by its start size of 674×424; an available area of 1920×1040 at
        // the origin gives (623, 308).
        move(available.x() + (available.width() - 674) / 2,
             available.y() + (available.height() - 424) / 2);
    }
    setStyleSheet(flatControlStyleSheet());

    XP_Form1 = new WindowFrame(this);
    XP_Form1->setObjectName(QStringLiteral("XP_Form1"));
    // The frame covers the whole window; resizeEvent keeps it so.
    XP_Form1->setGeometry(rect());
    Panel2 = XP_Form1->clientPanel();

    ui.setupUi(Panel2);

    // ui.setupUi must come first because the screens are set up into its panels, and wiring
    // follows building because it connects to the built controls.
    buildWelcomeScreen();
    buildControlPanel();
    wireControlPanel();

    Timer1.setInterval(1000);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    OpenDialog1.filter = u("训练成绩文件（*.xl）|*.xl");
    MediaPlayer1 = m_services.sound;

    // With the deferred build, the filter waits for the frame's first paint; otherwise every
    // screen exists before FormCreate runs.
    if (m_services.buildHiddenScreensAfterFirstPaint)
        XP_Form1->installEventFilter(this);
    else
        ensureHiddenScreens();
    FormCreate();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The screens hidden at start are built once the window has been painted, so it shows
    // without waiting for their fonts; every handler builds them first if they are not yet.
    if (watched == XP_Form1 && event->type() == QEvent::Paint) {
        // The filter is removed at once so only the first paint counts, and the build is posted
        // with a zero timer so it runs after that paint rather than inside it.
        XP_Form1->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { ensureHiddenScreens(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ensureHiddenScreens() {
    if (m_hiddenScreensBuilt) return;
    // The flag is set before building, so a call made while the screens are being built returns at
    // once.
    m_hiddenScreensBuilt = true;
    buildQueryScreen();
    buildInfoScreen();
    buildEditorScreen();
    buildTrainingScreen();
    // Wiring comes after all four screens because it connects their controls.
    wireHiddenScreens();
}

TForm1::~TForm1() = default;

void TForm1::buildControlPanel() {
    controls.setupUi(ui.FlatPanel1);
    applyLayoutFonts(ui.FlatPanel1);
    setUpTitleLabel(controls.antLabel1);
    for (QComboBox* box : {controls.FlatComboBox1, controls.FlatComboBox2, controls.FlatComboBox3})
        startWithNoRowSelected(box);
}

void TForm1::buildWelcomeScreen() {
    welcome.setupUi(ui.FlatPanel2);
    // The frame takes the colour of the face it stands on, which depends on the palette.
    ui.FlatPanel2->setFrameColors(palette().color(QPalette::Button),
                                  palette().color(QPalette::Button));
    QFile picture(QStringLiteral(":/numora/welcome.jpg"));
    // If the resource cannot be opened, the image is left as the form made it.
    if (picture.open(QIODevice::ReadOnly))
        welcome.DsFramedImage1->setImage(decodeJpeg(picture.readAll()));
}

void TForm1::buildTrainingScreen() {
    training.setupUi(ui.Panel1);
    applyLayoutFonts(ui.Panel1);
    // The question is kept as the bank's bytes; the form's caption is the first one.
    training.Label4->setBytes(toGbk(training.Label4->text()));
    m_firstQuestionCaption = training.Label4->bytes();
}

void TForm1::buildQueryScreen() {
    query.setupUi(ui.FlatPanel3);
    applyLayoutFonts(ui.FlatPanel3);
}

void TForm1::buildEditorScreen() {
    editor.setupUi(ui.FlatPanel4);
    applyLayoutFonts(ui.FlatPanel4);
    // The list views show the editor's own models, which are members of m_bankEditor and live as
    // long as the window.
    editor.ListBox7->setModel(&m_bankEditor.questions());
    editor.ListBox8->setModel(&m_bankEditor.answers());
}

void TForm1::buildInfoScreen() {
    info.setupUi(ui.FlatPanel5);
    applyLayoutFonts(ui.FlatPanel5);
    info.Image2->setPixmap(QPixmap::fromImage(readPng(QStringLiteral(":/numora/icon32.png"))));
}

template <class Signal, class Sender>
void TForm1::on(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    // Any signal arguments are dropped, and the member handler runs through guarded.
    connect(sender, signal, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::wireControlPanel() {
    // Only a change by the user runs the change handlers; text set by the program does not.
    using Handler = void (TForm1::*)();
    const std::pair<QComboBox*, Handler> boxes[] = {
        {controls.FlatComboBox1, &TForm1::FlatComboBox1Change},
        {controls.FlatComboBox2, &TForm1::FlatComboBox2Change},
        {controls.FlatComboBox3, &TForm1::FlatComboBox3Change}};
    for (const auto& entry : boxes) {
        QComboBox* box = entry.first;
        const Handler handler = entry.second;
        on(box, &QComboBox::activated, handler);
        // Typing selects the row whose text it matches exactly, or none.
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, box, handler](const QString& text) {
                    // The row is brought in line with the typed text before the handler runs, so
                    // the handler sees the matching selection.
                    selectRowMatchingText(box, text);
                    guarded([this, handler] { (this->*handler)(); });
                });
    }
    on(controls.FlatButton6, &QPushButton::clicked, &TForm1::FlatButton6Click);
    on(controls.FlatButton1, &QPushButton::clicked, &TForm1::FlatButton1Click);
    on(controls.FlatButton7, &QPushButton::clicked, &TForm1::FlatButton7Click);
    on(controls.XP_Button1, &QPushButton::clicked, &TForm1::XP_Button1Click);
    on(controls.FlatButton8, &QPushButton::clicked, &TForm1::FlatButton8Click);
    on(controls.FlatButton2, &QPushButton::clicked, &TForm1::FlatButton2Click);
    on(controls.XP_Url1, &XpUrl::pressed, &TForm1::XP_Url1Press);
}

void TForm1::wireHiddenScreens() {
    // Both FlatButton3 and FlatButton5 run FlatButton5Click, and FlatButton4 runs
    // FlatButton2Click.
    on(training.FlatButton3, &QPushButton::clicked, &TForm1::FlatButton5Click);
    on(training.FlatButton5, &QPushButton::clicked, &TForm1::FlatButton5Click);
    on(training.FlatButton4, &QPushButton::clicked, &TForm1::FlatButton2Click);
    // The answer box offers plain callbacks rather than signals, so they are wrapped in guarded by
    // hand. The pressed key is passed by reference, so a change the handler makes is seen by the
    // caller.
    training.FlatEdit2->onKeyDown = [this](int key) {
        guarded([this, key] { FlatEdit2KeyDown(key); });
    };
    training.FlatEdit2->onKeyPress = [this](QChar& key) {
        guarded([this, &key] { FlatEdit2KeyPress(key); });
    };
    on(&Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    on(query.FlatButton18, &QPushButton::clicked, &TForm1::FlatButton18Click);
    on(query.FlatButton19, &QPushButton::clicked, &TForm1::FlatButton19Click);

    // A row is selected by a click (also on the row already selected) or by the keyboard;
    // the lists being refilled select nothing.
    for (const auto& entry : {std::pair{editor.ListBox7, &TForm1::ListBox7Click},
                              std::pair{editor.ListBox8, &TForm1::ListBox8Click}}) {
        QListView* list = entry.first;
        const auto handler = entry.second;
        on(list, &QListView::clicked, handler);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, handler](const QModelIndex& current) {
                    // currentChanged also fires during a click; the mouse-button test leaves those
                    // to clicked, so a click runs the handler once. An invalid index runs nothing.
                    if (current.isValid() && QApplication::mouseButtons() == Qt::NoButton)
                        guarded([this, handler] { (this->*handler)(); });
                });
    }
    on(editor.FlatButton11, &QPushButton::clicked, &TForm1::FlatButton11Click);
    on(editor.FlatButton12, &QPushButton::clicked, &TForm1::FlatButton12Click);
    on(editor.FlatButton13, &QPushButton::clicked, &TForm1::FlatButton13Click);
    on(editor.FlatButton14, &QPushButton::clicked, &TForm1::FlatButton14Click);
    on(editor.FlatButton15, &QPushButton::clicked, &TForm1::FlatButton15Click);
    on(editor.FlatButton16, &QPushButton::clicked, &TForm1::FlatButton16Click);
    on(editor.FlatButton17, &QPushButton::clicked, &TForm1::FlatButton17Click);
}

void TForm1::guarded(const std::function<void()>& handler) {
    runGuarded(dialogs(), [this, &handler] {
        // Building first means an event that arrives before the posted build still finds the
        // hidden screens' controls.
        ensureHiddenScreens();
        handler();
    });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The frame is refitted to the window.
    XP_Form1->setGeometry(rect());
    // Only the status bar follows the bottom edge; the screens keep their places.
    const int clientWidth = width() - 2 * WindowFrame::kBorder;
    // The client area is the window less the side borders, the caption and the bottom border. Only
    // the status bar moves, to the bottom of that area at its fixed height.
    const int clientHeight = height() - WindowFrame::kCaptionHeight - WindowFrame::kBorder;
    ui.StatusBar1->setGeometry(0, clientHeight - HintStatusBar::kHeight, clientWidth,
                               HintStatusBar::kHeight);
}

}  // namespace numora
