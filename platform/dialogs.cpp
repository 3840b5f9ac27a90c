#include "platform/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

void QtDialogs::errorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text,
                    QMessageBox::Ok, m_owner);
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
    if (dialog.exec() == QDialog::Accepted) return dialog.textValue();
    return defaultText;
}

bool QtDialogs::openFile(OpenDialogState& state) {
    // "description|pattern" pairs become Qt's "description (pattern)" filters.
    const QStringList parts = state.filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    QFileDialog dialog(m_owner);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is accepted
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(filters);
    dialog.setDirectory(state.initialDir);
    if (!state.fileName.isEmpty()) dialog.selectFile(QFileInfo(state.fileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    state.fileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}

}  // namespace numora
