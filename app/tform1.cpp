#include "app/tform1.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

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
#include "widgets/ant_label.h"
#include "widgets/flat_style.h"
#include "widgets/framed_image.h"

// The forms, compiled by uic.
#include "ui_client_area.h"
#include "ui_control_panel.h"
#include "ui_editor_screen.h"
#include "ui_info_screen.h"
#include "ui_query_screen.h"
#include "ui_training_screen.h"
#include "ui_welcome_screen.h"

namespace numora {

namespace {

// The drop-down boxes start with no row selected, showing the text their form gives them.
// Choosing from the list is their only completion.
void startWithNoRowSelected(QComboBox* box) {
    const QString text = box->currentText();
    box->setCompleter(nullptr);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}  // namespace

void selectRowMatchingText(QComboBox* box, const QString& text) {
    const int row = box->findText(text, Qt::MatchExactly);
    if (row == box->currentIndex()) return;
    const int cursor = box->lineEdit()->cursorPosition();
    box->setCurrentIndex(row);
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(cursor);
}

void replaceComboItems(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void AnswerEdit::keyPressEvent(QKeyEvent* event) {
    int code = event->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter) code = 13;
    if (onKeyDown) onKeyDown(code);
    const QString text = event->text();
    if (!text.isEmpty() && onKeyPress) {
        QChar ch = text.front();
        onKeyPress(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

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
        move(available.x() + (available.width() - 674) / 2,
             available.y() + (available.height() - 424) / 2);
    }
    setStyleSheet(flatControlStyleSheet());

    XP_Form1 = new WindowFrame(this);
    XP_Form1->setObjectName(QStringLiteral("XP_Form1"));
    XP_Form1->setGeometry(rect());
    Panel2 = XP_Form1->clientPanel();

    Ui::ClientArea clientArea;
    clientArea.setupUi(Panel2);
    FlatPanel3 = clientArea.FlatPanel3;
    FlatPanel5 = clientArea.FlatPanel5;
    FlatPanel4 = clientArea.FlatPanel4;
    Panel1 = clientArea.Panel1;
    FlatPanel2 = clientArea.FlatPanel2;
    FlatPanel1 = clientArea.FlatPanel1;
    StatusBar1 = clientArea.StatusBar1;

    buildWelcomeScreen();
    buildControlPanel();
    wireControlPanel();

    Timer1.setInterval(1000);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    OpenDialog1.filter = u("训练成绩文件（*.xl）|*.xl");
    MediaPlayer1 = m_services.sound;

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
        XP_Form1->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { ensureHiddenScreens(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ensureHiddenScreens() {
    if (m_hiddenScreensBuilt) return;
    m_hiddenScreensBuilt = true;
    buildQueryScreen();
    buildInfoScreen();
    buildEditorScreen();
    buildTrainingScreen();
    wireHiddenScreens();
}

TForm1::~TForm1() = default;

void TForm1::buildControlPanel() {
    Ui::ControlPanel ui;
    ui.setupUi(FlatPanel1);
    applyLayoutFonts(FlatPanel1);
    antLabel1 = ui.antLabel1;
    setUpTitleLabel(antLabel1);
    Label20 = ui.Label20;
    FlatComboBox1 = ui.FlatComboBox1;
    Label21 = ui.Label21;
    FlatComboBox2 = ui.FlatComboBox2;
    Label22 = ui.Label22;
    FlatComboBox3 = ui.FlatComboBox3;
    FlatButton6 = ui.FlatButton6;
    FlatButton1 = ui.FlatButton1;
    FlatButton7 = ui.FlatButton7;
    XP_Button1 = ui.XP_Button1;
    FlatButton8 = ui.FlatButton8;
    FlatButton2 = ui.FlatButton2;
    XP_Url1 = ui.XP_Url1;
    for (QComboBox* box : {FlatComboBox1, FlatComboBox2, FlatComboBox3})
        startWithNoRowSelected(box);
}

void TForm1::buildWelcomeScreen() {
    Ui::WelcomeScreen ui;
    ui.setupUi(FlatPanel2);
    // The frame takes the colour of the face it stands on, which depends on the palette.
    FlatPanel2->setFrameColors(palette().color(QPalette::Button),
                               palette().color(QPalette::Button));
    DsFramedImage1 = ui.DsFramedImage1;
    QFile picture(QStringLiteral(":/numora/welcome.jpg"));
    if (picture.open(QIODevice::ReadOnly)) DsFramedImage1->setImage(decodeJpeg(picture.readAll()));
}

void TForm1::buildTrainingScreen() {
    Ui::TrainingScreen ui;
    ui.setupUi(Panel1);
    applyLayoutFonts(Panel1);
    Label6 = ui.Label6;
    Label7 = ui.Label7;
    FlatGroupBox1 = ui.FlatGroupBox1;
    Label11 = ui.Label11;
    Label12 = ui.Label12;
    Label13 = ui.Label13;
    Label14 = ui.Label14;
    Label15 = ui.Label15;
    Label16 = ui.Label16;
    Label17 = ui.Label17;
    Label18 = ui.Label18;
    Label4 = ui.Label4;
    // The question is kept as the bank's bytes; the form's caption is the first one.
    Label4->setBytes(toGbk(Label4->text()));
    Label1 = ui.Label1;
    FlatEdit2 = ui.FlatEdit2;
    FlatButton5 = ui.FlatButton5;
    FlatButton3 = ui.FlatButton3;
    FlatButton4 = ui.FlatButton4;
    FlatMemo1 = ui.FlatMemo1;
}

void TForm1::buildQueryScreen() {
    Ui::QueryScreen ui;
    ui.setupUi(FlatPanel3);
    applyLayoutFonts(FlatPanel3);
    Label8 = ui.Label8;
    FlatMemo2 = ui.FlatMemo2;
    FlatButton18 = ui.FlatButton18;
    FlatButton19 = ui.FlatButton19;
}

void TForm1::buildEditorScreen() {
    Ui::EditorScreen ui;
    ui.setupUi(FlatPanel4);
    applyLayoutFonts(FlatPanel4);
    Label9 = ui.Label9;
    Label10 = ui.Label10;
    ListBox7 = ui.ListBox7;
    ListBox8 = ui.ListBox8;
    ListBox7->setModel(&m_bankEditor.questions());
    ListBox8->setModel(&m_bankEditor.answers());
    FlatEdit6 = ui.FlatEdit6;
    Label19 = ui.Label19;
    FlatEdit7 = ui.FlatEdit7;
    FlatButton13 = ui.FlatButton13;
    FlatButton14 = ui.FlatButton14;
    FlatButton15 = ui.FlatButton15;
    FlatButton16 = ui.FlatButton16;
    FlatButton17 = ui.FlatButton17;
    FlatButton11 = ui.FlatButton11;
    FlatButton12 = ui.FlatButton12;
}

void TForm1::buildInfoScreen() {
    Ui::InfoScreen ui;
    ui.setupUi(FlatPanel5);
    applyLayoutFonts(FlatPanel5);
    FlatPanel7 = ui.FlatPanel7;
    Image2 = ui.Image2;
    Image2->setPixmap(QPixmap::fromImage(readPng(QStringLiteral(":/numora/icon32.png"))));
    Label29 = ui.Label29;
    FlatMemo3 = ui.FlatMemo3;
}

template <class Signal, class Sender>
void TForm1::on(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::wireControlPanel() {
    // Only a change by the user runs the change handlers; text set by the program does not.
    using Handler = void (TForm1::*)();
    const std::pair<QComboBox*, Handler> boxes[] = {{FlatComboBox1, &TForm1::FlatComboBox1Change},
                                                    {FlatComboBox2, &TForm1::FlatComboBox2Change},
                                                    {FlatComboBox3, &TForm1::FlatComboBox3Change}};
    for (const auto& entry : boxes) {
        QComboBox* box = entry.first;
        const Handler handler = entry.second;
        on(box, &QComboBox::activated, handler);
        // Typing selects the row whose text it matches exactly, or none.
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, box, handler](const QString& text) {
                    selectRowMatchingText(box, text);
                    guarded([this, handler] { (this->*handler)(); });
                });
    }
    on(FlatButton6, &QPushButton::clicked, &TForm1::FlatButton6Click);
    on(FlatButton1, &QPushButton::clicked, &TForm1::FlatButton1Click);
    on(FlatButton7, &QPushButton::clicked, &TForm1::FlatButton7Click);
    on(XP_Button1, &QPushButton::clicked, &TForm1::XP_Button1Click);
    on(FlatButton8, &QPushButton::clicked, &TForm1::FlatButton8Click);
    on(FlatButton2, &QPushButton::clicked, &TForm1::FlatButton2Click);
    on(XP_Url1, &XpUrl::pressed, &TForm1::XP_Url1Press);
}

void TForm1::wireHiddenScreens() {
    on(FlatButton3, &QPushButton::clicked, &TForm1::FlatButton5Click);
    on(FlatButton5, &QPushButton::clicked, &TForm1::FlatButton5Click);
    on(FlatButton4, &QPushButton::clicked, &TForm1::FlatButton2Click);
    FlatEdit2->onKeyDown = [this](int key) { guarded([this, key] { FlatEdit2KeyDown(key); }); };
    FlatEdit2->onKeyPress = [this](QChar& key) {
        guarded([this, &key] { FlatEdit2KeyPress(key); });
    };
    on(&Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    on(FlatButton18, &QPushButton::clicked, &TForm1::FlatButton18Click);
    on(FlatButton19, &QPushButton::clicked, &TForm1::FlatButton19Click);

    // A row is selected by a click (also on the row already selected) or by the keyboard;
    // the lists being refilled select nothing.
    for (const auto& entry : {std::pair{ListBox7, &TForm1::ListBox7Click},
                              std::pair{ListBox8, &TForm1::ListBox8Click}}) {
        QListView* list = entry.first;
        const auto handler = entry.second;
        on(list, &QListView::clicked, handler);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, handler](const QModelIndex& current) {
                    if (current.isValid() && QApplication::mouseButtons() == Qt::NoButton)
                        guarded([this, handler] { (this->*handler)(); });
                });
    }
    on(FlatButton11, &QPushButton::clicked, &TForm1::FlatButton11Click);
    on(FlatButton12, &QPushButton::clicked, &TForm1::FlatButton12Click);
    on(FlatButton13, &QPushButton::clicked, &TForm1::FlatButton13Click);
    on(FlatButton14, &QPushButton::clicked, &TForm1::FlatButton14Click);
    on(FlatButton15, &QPushButton::clicked, &TForm1::FlatButton15Click);
    on(FlatButton16, &QPushButton::clicked, &TForm1::FlatButton16Click);
    on(FlatButton17, &QPushButton::clicked, &TForm1::FlatButton17Click);
}

void TForm1::guarded(const std::function<void()>& handler) {
    runGuarded(dialogs(), [this, &handler] {
        ensureHiddenScreens();
        handler();
    });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    XP_Form1->setGeometry(rect());
    // Only the status bar follows the bottom edge; the screens keep their places.
    const int clientWidth = width() - 2 * WindowFrame::kBorder;
    const int clientHeight = height() - WindowFrame::kCaptionHeight - WindowFrame::kBorder;
    StatusBar1->setGeometry(0, clientHeight - HintStatusBar::kHeight, clientWidth,
                            HintStatusBar::kHeight);
}

}  // namespace numora
