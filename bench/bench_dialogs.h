#pragma once

#include <QStringList>

#include "platform/dialogs.h"

namespace numora {

// Dialogs that answer at once for the drill benchmarks: the input box gives the amount,
// questions are answered No, and every error is counted so a benchmark can fail on one.
class BenchDialogs : public Dialogs {
  public:
    QString amount = QStringLiteral("100");
    QStringList errors;
    void errorBox(const QString& text) override { errors << text; }
    ModalResult messageDlg(const QString& text, MsgKind, int, MsgButton, MsgButton) override {
        errors << text;
        return ModalResult::No;
    }
    ModalResult systemInfoYesNo(const QString&, const QString&) override {
        return ModalResult::Yes;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return amount; }
    bool openFile(OpenDialogState&) override { return false; }
    bool saveFile(SaveDialogState&) override { return false; }
    PupilDialogResult choosePupil(const PupilDialogState&) override { return {}; }
};

}  // namespace numora
