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
#include "drill/drill_session.h"
#include "platform/guard.h"
#include "platform/jpeg.h"
#include "platform/png_image.h"
#include "platform/text.h"
#include "tools/row_list_model.h"
#include "widgets/ant_label.h"
#include "widgets/flat_style.h"
#include "widgets/framed_image.h"

namespace numora {

namespace {

const char* const kKai = "楷体_GB2312";
const char* const kSong = "宋体";
const char* const kArial = "Arial";

template <class W>
W* place(W* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* fixedLabel(QWidget* parent, const char* caption, int left, int top, int width, int height) {
    auto* label = place(new QLabel(u(caption), parent), left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Labels are opaque: they hide what lies under them, as the question caption hides the
    // training panel's own caption.
    label->setAutoFillBackground(true);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

void setFaceBackground(QPlainTextEdit* memo) {
    memo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid rgb(160,150,131);"
                       " background: palette(button); }"));
}

QComboBox* flatComboBox(QWidget* parent, int left, int top, int width, int height) {
    auto* box = place(new QComboBox(parent), left, top, width, height);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setEditText(u("请选择："));
    return box;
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

QStringList rangeListEntries() {
    return {u("1、自制题库  训练"),           u("2、20以内一步加减法  训练"),
            u("3、20以内二步加减法  训练"),   u("4、百以内一步加减法  训练"),
            u("5、百以内二步加减法  训练"),   u("6、万以内加减  训练"),
            u("7、表内乘除法  训练"),         u("8、万以内乘除法  训练"),
            u("9、万以内四则混合运算  训练"), u("10、一位数乘两位数  训练"),
            u("11、小数加减法  训练"),        u("12、小数乘除法  训练")};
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

    // Children of the client panel, from the bottom of the stacking order to the top.
    FlatPanel3 = place(new FlatPanel(Panel2), 9, 14, 429, 344);
    FlatPanel5 = place(new FlatPanel(Panel2), 8, 14, 430, 343);
    FlatPanel4 = place(new FlatPanel(Panel2), 8, 14, 430, 344);
    Panel1 = place(new BevelPanel(Panel2), 3, 4, 661, 362);
    FlatPanel2 = place(new FlatPanel(Panel2), 2, 5, 445, 362);
    FlatPanel1 = place(new FlatPanel(Panel2), 449, 15, 211, 343);
    StatusBar1 = place(new HintStatusBar(Panel2), 0, 373, 668, HintStatusBar::kHeight);
    FlatPanel3->setObjectName(QStringLiteral("FlatPanel3"));
    FlatPanel5->setObjectName(QStringLiteral("FlatPanel5"));
    FlatPanel4->setObjectName(QStringLiteral("FlatPanel4"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    FlatPanel2->setObjectName(QStringLiteral("FlatPanel2"));
    FlatPanel1->setObjectName(QStringLiteral("FlatPanel1"));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setPanelText(u("欢迎使用！"));
    FlatPanel3->setToolTip(u("训练查询窗口"));
    FlatPanel5->setToolTip(u("编制题库窗口"));
    FlatPanel4->setToolTip(u("编制题库窗口"));
    Panel1->setToolTip(u("训练窗口"));
    FlatPanel3->hide();
    FlatPanel5->hide();
    FlatPanel4->hide();
    Panel1->hide();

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
    QWidget* p = FlatPanel1;
    p->setToolTip(u("登陆系统窗口"));

    antLabel1 = makeTitleLabel(p);

    Label20 = fixedLabel(p, "训练范围:", 15, 67, 55, 17);
    Label20->setFont(layoutFont(kArial, 11));
    FlatComboBox1 = flatComboBox(p, 16, 80, 177, 21);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    FlatComboBox1->addItems(rangeListEntries());
    FlatComboBox1->setCurrentIndex(-1);
    FlatComboBox1->setEditText(u("请选择："));
    FlatComboBox1->setToolTip(u("选择训练范围"));

    Label21 = fixedLabel(p, "训练方式:", 16, 114, 55, 17);
    Label21->setFont(layoutFont(kArial, 11));
    FlatComboBox2 = flatComboBox(p, 16, 128, 177, 21);
    FlatComboBox2->setObjectName(QStringLiteral("FlatComboBox2"));
    FlatComboBox2->addItems({u("定时训练（单位：秒）"), u("定量训练（单位：道）")});
    FlatComboBox2->setCurrentIndex(-1);
    FlatComboBox2->setEditText(u("请选择："));
    FlatComboBox2->setToolTip(u("选择训练方式"));

    Label22 = fixedLabel(p, "训练控制:", 19, 161, 55, 17);
    Label22->setFont(layoutFont(kArial, 11));
    FlatComboBox3 = flatComboBox(p, 18, 176, 121, 21);
    FlatComboBox3->setObjectName(QStringLiteral("FlatComboBox3"));
    FlatComboBox3->setToolTip(u("选择训练的量"));

    FlatButton6 = place(new XpButton(u("自定义"), p), 150, 176, 43, 20);
    FlatButton6->setToolTip(u("自定义训练的量"));
    FlatButton1 = place(new XpButton(u("登    陆"), p), 24, 231, 75, 24);
    FlatButton1->setToolTip(u("登陆系统"));
    FlatButton7 = place(new XpButton(u("查    询"), p), 112, 231, 75, 24);
    FlatButton7->setToolTip(u("查询训练情况"));
    XP_Button1 = place(new XpButton(u("软件信息"), p), 24, 263, 75, 24);
    FlatButton8 = place(new XpButton(u("自制题库"), p), 112, 263, 75, 24);
    FlatButton8->setToolTip(u("自己编制题库"));
    FlatButton2 = place(new XpButton(u("退    出"), p), 112, 295, 75, 24);
    FlatButton2->setToolTip(u("退出系统"));
    XP_Url1 = place(new XpUrl(u("网络升级"), p), 34, 299, 56, 17);
    XP_Url1->setToolTip(u("通过网络升级软件版本"));

    FlatButton6->setObjectName(QStringLiteral("FlatButton6"));
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    FlatButton7->setObjectName(QStringLiteral("FlatButton7"));
    XP_Button1->setObjectName(QStringLiteral("XP_Button1"));
    FlatButton8->setObjectName(QStringLiteral("FlatButton8"));
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    XP_Url1->setObjectName(QStringLiteral("XP_Url1"));

    // Tab order of the panel: range, mode, amount, custom, log-in, exit, viewer, editor, info.
    QWidget* order[] = {FlatComboBox1, FlatComboBox2, FlatComboBox3, FlatButton6, FlatButton1,
                        FlatButton2,   FlatButton7,   FlatButton8,   XP_Button1};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TForm1::buildWelcomeScreen() {
    FlatPanel2->setFrameColors(palette().color(QPalette::Button),
                               palette().color(QPalette::Button));
    DsFramedImage1 = place(new FramedImage(FlatPanel2), 1, 1, 443, 360);
    DsFramedImage1->setObjectName(QStringLiteral("DsFramedImage1"));
    DsFramedImage1->setToolTip(u("欢迎使用！"));
    QFile picture(QStringLiteral(":/numora/welcome.jpg"));
    if (picture.open(QIODevice::ReadOnly)) DsFramedImage1->setImage(decodeJpeg(picture.readAll()));
}

void TForm1::buildTrainingScreen() {
    QWidget* p = Panel1;
    Panel1->setCaption(u("开始训练"));

    Label6 = fixedLabel(p, "", 76, 24, 514, 32);
    Label6->setFont(layoutFont(kKai, 24, true));
    Label7 = fixedLabel(p, "", 148, 64, 333, 32);
    Label7->setFont(layoutFont(kKai, 20));
    setTextColor(Label7, colorGreen());

    FlatGroupBox1 = place(new FlatGroupBox(u("信息栏目"), p), 40, 120, 177, 209);
    FlatGroupBox1->setToolTip(u("训练信息"));
    struct Row {
        QLabel** caption;
        QRect captionRect;
        QLabel** value;
        QRect valueRect;
    };
    const Row rows[] = {
        {&Label11, {8, 38, 76, 25}, &Label15, {101, 37, 65, 25}},
        {&Label12, {8, 78, 76, 25}, &Label16, {100, 77, 70, 25}},
        {&Label13, {8, 120, 76, 25}, &Label17, {100, 119, 69, 25}},
        {&Label14, {8, 166, 76, 25}, &Label18, {100, 167, 69, 25}},
    };
    for (const Row& row : rows) {
        *row.caption = new QLabel(FlatGroupBox1);
        (*row.caption)->setGeometry(row.captionRect);
        (*row.caption)->setFont(layoutFont(kSong, 16));
        (*row.caption)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        (*row.caption)->setAutoFillBackground(true);
        *row.value = new QLabel(FlatGroupBox1);
        (*row.value)->setGeometry(row.valueRect);
        (*row.value)->setFont(layoutFont(kSong, 16));
        (*row.value)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColor(*row.value, colorGreen());
    }

    Label4 = place(new ByteLabel(p), 264, 160, 369, 29);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4->setAutoFillBackground(true);
    Label4->setFont(layoutFont(kKai, 29, true));
    setTextColor(Label4, colorBlue());
    Label4->setBytes(QByteArray("\xCC\xE2\xC4\xBF"));  // "题目"
    Label4->setToolTip(u("出示题目"));

    Label1 = fixedLabel(p, "答案", 312, 232, 41, 17);
    Label1->setFont(layoutFont(kSong, 14));

    FlatEdit2 = place(new AnswerEdit(p), 360, 216, 89, 35);
    FlatEdit2->setObjectName(QStringLiteral("FlatEdit2"));
    FlatEdit2->setFont(layoutFont(kSong, 29));
    setTextColor(FlatEdit2, colorRed());
    FlatEdit2->setToolTip(u("输入答案"));
    FlatEdit2->setEnabled(false);

    FlatButton5 = place(new QPushButton(u("下一题"), p), 344, 256, 57, 25);
    FlatButton5->setObjectName(QStringLiteral("FlatButton5"));
    FlatButton5->setDefault(true);
    FlatButton5->hide();

    FlatButton3 = place(new XpButton(u("开始训练"), p), 304, 304, 105, 25);
    FlatButton3->setObjectName(QStringLiteral("FlatButton3"));
    FlatButton4 = place(new XpButton(u("结束训练"), p), 456, 304, 105, 25);
    FlatButton4->setObjectName(QStringLiteral("FlatButton4"));
    FlatButton4->setToolTip(u("结束训练"));

    FlatMemo1 = place(new RecordMemo(p), 264, 128, 353, 169);
    FlatMemo1->setObjectName(QStringLiteral("FlatMemo1"));
    FlatMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFaceBackground(FlatMemo1);
    FlatMemo1->hide();
}

void TForm1::buildQueryScreen() {
    QWidget* p = FlatPanel3;
    Label8 = fixedLabel(p, "查询窗口", 96, 16, 257, 25);
    Label8->setFont(layoutFont(kSong, 16));
    setTextColor(Label8, colorGreen());
    FlatMemo2 = place(new QPlainTextEdit(p), 40, 40, 329, 297);
    FlatMemo2->setObjectName(QStringLiteral("FlatMemo2"));
    FlatMemo2->setFont(layoutFont(kSong, 19));
    FlatMemo2->setReadOnly(true);
    FlatMemo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    FlatMemo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FlatMemo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FlatMemo2->setToolTip(u("训练过程"));
    setFaceBackground(FlatMemo2);
}

void TForm1::buildEditorScreen() {
    QWidget* p = FlatPanel4;
    Label9 = fixedLabel(p, "题目", 128, 24, 73, 17);
    Label9->setFont(layoutFont(kSong, 16));
    Label10 = fixedLabel(p, "答案", 312, 24, 73, 17);
    Label10->setFont(layoutFont(kSong, 16));

    auto makeList = [p](int left, int width, QListView*& view, RowListModel*& model) {
        view = place(new QListView(p), left, 48, width, 208);
        model = new RowListModel(view);
        view->setModel(model);
        view->setUniformItemSizes(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setStyleSheet(
            QStringLiteral("QListView { border: none; } QListView::item { height: 13px; }"));
    };
    makeList(56, 177, ListBox7, ListBox7Rows);
    makeList(288, 89, ListBox8, ListBox8Rows);
    ListBox7->setObjectName(QStringLiteral("ListBox7"));
    ListBox8->setObjectName(QStringLiteral("ListBox8"));
    ListBox7->setToolTip(u("题库所有题目"));
    ListBox8->setToolTip(u("答案"));

    FlatEdit6 = place(new QLineEdit(p), 56, 270, 177, 22);
    FlatEdit6->setObjectName(QStringLiteral("FlatEdit6"));
    FlatEdit6->setFont(layoutFont(kSong, 16));
    FlatEdit6->setToolTip(u("当前题目"));
    Label19 = fixedLabel(p, "=", 253, 270, 25, 25);
    Label19->setFont(layoutFont(kSong, 19, true));
    FlatEdit7 = place(new QLineEdit(p), 288, 270, 89, 22);
    FlatEdit7->setObjectName(QStringLiteral("FlatEdit7"));
    FlatEdit7->setFont(layoutFont(kSong, 16));
    FlatEdit7->setToolTip(u("当前题目答案"));

    struct Button {
        XpButton** button;
        const char* caption;
        const char* hint;
        const char* name;
        int left;
        int width;
    };
    const Button buttons[] = {
        {&FlatButton13, "添加", "添加题目", "FlatButton13", 58, 45},
        {&FlatButton14, "修改", "修改题目", "FlatButton14", 110, 45},
        {&FlatButton15, "删除", "删除题目", "FlatButton15", 160, 45},
        {&FlatButton16, "完成", "完成自制题库", "FlatButton16", 213, 45},
        {&FlatButton17, "取消", "取消题库自制", "FlatButton17", 266, 45},
        {&FlatButton11, "×", "添加乘号", "FlatButton11", 322, 25},
        {&FlatButton12, "÷", "添加除号", "FlatButton12", 354, 25},
    };
    for (const Button& b : buttons) {
        *b.button = place(new XpButton(u(b.caption), p), b.left, 301, b.width, 24);
        (*b.button)->setToolTip(u(b.hint));
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
    }
    FlatButton14->setEnabled(false);
    FlatButton15->setEnabled(false);
}

void TForm1::buildInfoScreen() {
    QWidget* p = FlatPanel5;
    FlatPanel7 = place(new FlatPanel(p), 3, 3, 226, 165);
    FlatPanel7->setToolTip(u("版权申明"));
    Image2 = place(new QLabel(FlatPanel7), 16, 16, 33, 33);
    Image2->setPixmap(QPixmap::fromImage(readPng(QStringLiteral(":/numora/icon32.png"))));
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label29 = fixedLabel(FlatPanel7, "Numora－单机版", 64, 24, 154, 24);

    FlatMemo3 = place(new QPlainTextEdit(p), 232, 3, 194, 165);
    FlatMemo3->setObjectName(QStringLiteral("FlatMemo3"));
    FlatMemo3->setFont(layoutFont(kSong, 14));
    setTextColor(FlatMemo3, colorGreen());
    FlatMemo3->setReadOnly(true);
    FlatMemo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FlatMemo3->setToolTip(u("软件介绍"));
    setFaceBackground(FlatMemo3);
    const char* const lines[] = {
        "    系统简介",
        "",
        "—  Numora  —",
        "版本：网络版 V1.0 ",
        "      单机版 V1.0",
        "",
        "比赛使用范围：",
        "1、自制题库",
        "2、20以内一步加减法",
        "3、20以内二步加减法",
        "4、百以内一步加减法",
        "5、百以内二步加减法",
        "6、万以内加减",
        "7、表内乘除法",
        "8、万以内乘除法",
        "9、万以内四则混合运算",
        "10、一位数乘两位数",
        "11、小数加减法",
        "12、小数乘除法",
        "",
        "安装要求：",
        "Microsoft ",
        "Windows 95及其以上版本。",
        "",
        "软件特色：",
        "1、训练情况所见即所得；",
        "2、家长、孩子可查阅训练",
        "过程；",
        "3、教师可自由升级题库；",
        "4、免除家长的出题和批改",
        "工作；",
        "5、节省成本及纸张。",
    };
    QStringList text;
    for (const char* line : lines) text << u(line);
    FlatMemo3->setPlainText(text.join(QLatin1Char('\n')));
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
