#include "platform/dialogs.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace numora {

const char* const kApplicationTitle = "Numora－单机版";

namespace {

QMessageBox::StandardButton toStandard(MsgButton b) {
    switch (b) {
        case mbYes:
            return QMessageBox::Yes;
        case mbNo:
            return QMessageBox::No;
        case mbOK:
            return QMessageBox::Ok;
        case mbCancel:
            return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

ModalResult fromStandard(int b) {
    switch (b) {
        case QMessageBox::Yes:
            return ModalResult::Yes;
        case QMessageBox::No:
            return ModalResult::No;
        case QMessageBox::Ok:
            return ModalResult::OK;
        case QMessageBox::Cancel:
            return ModalResult::Cancel;
        default:
            return ModalResult::None;
    }
}

// Keeps a dialog's frame centred over an area. Qt would place a dialog by guessing the
// window manager's frame from its parent's, which for the frameless main window puts it
// off centre; a dialog with no parent it would centre on the screen. The frame's real size
// is known only once the window manager has framed the dialog, which Qt learns without an
// event to the widget, so after showing, the dialog is watched for a short while and
// placed again once its frame is there.
class CentreOver : public QObject {
  public:
    CentreOver(QWidget* dialog, QWidget* owner)
        : QObject(dialog), m_dialog(dialog), m_owner(owner) {
        dialog->ensurePolished();
        dialog->adjustSize();
        place();
        dialog->installEventFilter(this);
        m_watch.setInterval(15);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            // Settled: framed, and where it should be for a few looks running.
            m_settled =
                framed() && m_dialog->frameGeometry().topLeft() == target() ? m_settled + 1 : 0;
            if (m_settled >= 3 || ++m_ticks > 40)
                m_watch.stop();
            else if (m_settled == 0)
                place();
        });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                place();
                m_ticks = m_settled = 0;
                m_watch.start();
                break;
            case QEvent::Resize:
                // A message box settles its size only as it shows.
                if (m_watch.isActive() || !m_dialog->isVisible()) place();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    bool framed() const { return m_dialog->frameGeometry() != m_dialog->geometry(); }

    void place() {
        // The client area is placed, with the frame's margins as far as they are known.
        QRect client = m_dialog->geometry();
        client.moveTopLeft(target() + (client.topLeft() - m_dialog->frameGeometry().topLeft()));
        m_dialog->setGeometry(client);
    }

    // Where the frame's top left belongs.
    QPoint target() const {
        QRect area;
        QScreen* screen = nullptr;
        if (m_owner && m_owner->isVisible()) {
            area = m_owner->frameGeometry();
            screen = m_owner->screen();
        } else {
            screen = QGuiApplication::primaryScreen();
            if (screen) area = screen->availableGeometry();
        }
        if (area.isEmpty()) return m_dialog->pos();
        const QSize frame = m_dialog->frameGeometry().size();
        QPoint topLeft(area.x() + (area.width() - frame.width()) / 2,
                       area.y() + (area.height() - frame.height()) / 2);
        // A main window partly off the screen must not take its dialog's buttons along.
        if (screen) {
            const QRect room = screen->availableGeometry();
            topLeft.setX(qBound(room.left(), topLeft.x(),
                                qMax(room.left(), room.right() + 1 - frame.width())));
            topLeft.setY(qBound(room.top(), topLeft.y(),
                                qMax(room.top(), room.bottom() + 1 - frame.height())));
        }
        return topLeft;
    }

    QWidget* m_dialog;
    QPointer<QWidget> m_owner;
    QTimer m_watch;
    int m_ticks = 0;
    int m_settled = 0;
};

}  // namespace

void centreOver(QWidget* dialog, QWidget* owner) {
    new CentreOver(dialog, owner);
}

void QtDialogs::errorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text,
                    QMessageBox::Ok, m_owner);
    centreOver(&box, m_owner);
    box.exec();
}

ModalResult QtDialogs::messageDlg(const QString& text, MsgKind kind, int buttons,
                                  MsgButton defaultButton, MsgButton escapeButton) {
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString caption = QStringLiteral("Warning");
    switch (kind) {
        case MsgKind::Warning:
            break;
        case MsgKind::Error:
            icon = QMessageBox::Critical;
            caption = QStringLiteral("Error");
            break;
        case MsgKind::Information:
            icon = QMessageBox::Information;
            caption = QStringLiteral("Information");
            break;
        case MsgKind::Confirmation:
            icon = QMessageBox::Question;
            caption = QStringLiteral("Confirm");
            break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, m_owner);
    for (MsgButton b : {mbYes, mbNo, mbOK, mbCancel})
        if (buttons & b) box.addButton(toStandard(b));
    if (buttons & defaultButton) box.setDefaultButton(toStandard(defaultButton));
    if (buttons & escapeButton) box.setEscapeButton(toStandard(escapeButton));
    centreOver(&box, m_owner);
    const int result = box.exec();
    // Closing the box otherwise than by a button counts as its escape answer.
    if (result == -1 || fromStandard(result) == ModalResult::None)
        return (buttons & escapeButton) ? fromStandard(toStandard(escapeButton))
                                        : ModalResult::None;
    return fromStandard(result);
}

ModalResult QtDialogs::systemInfoYesNo(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    // No owner, as a system box has none, but shown where the user looks: over the window.
    centreOver(&box, m_owner);
    return fromStandard(box.exec());
}

QString QtDialogs::inputBox(const QString& caption, const QString& prompt,
                            const QString& defaultText) {
    QInputDialog dialog(m_owner);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    centreOver(&dialog, m_owner);
    if (dialog.exec() == QDialog::Accepted) return dialog.textValue();
    return defaultText;
}

namespace {

// "description|pattern" pairs become Qt's "description (pattern)" filters.
void setFilters(QFileDialog& dialog, const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The descriptions already name their patterns ("训练成绩文件（*.xl）"); Qt would add
    // them a second time.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(filters);
}

}  // namespace

bool QtDialogs::openFile(OpenDialogState& state) {
    QFileDialog dialog(m_owner);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is accepted
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    setFilters(dialog, state.filter);
    dialog.setDirectory(state.initialDir);
    if (!state.fileName.isEmpty()) dialog.selectFile(QFileInfo(state.fileName).fileName());
    centreOver(&dialog, m_owner);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    state.fileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}

bool QtDialogs::saveFile(SaveDialogState& state) {
    QFileDialog dialog(m_owner, state.caption);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    setFilters(dialog, state.filter);
    dialog.setDefaultSuffix(state.defaultExt);
    dialog.setDirectory(state.initialDir);
    dialog.selectFile(state.fileName);
    centreOver(&dialog, m_owner);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    state.fileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}

}  // namespace numora
