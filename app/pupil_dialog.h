#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "platform/dialogs.h"

class QListWidget;
class QPushButton;

namespace numora {

// "选择练习者": the pupils in a list in a child's size of print, the pupil chosen last
// selected (else the first) and the list focused. "确定" (the default button, or a
// double-click) chooses the selected pupil, "不记名" no pupil, "取消" (or Escape) changes
// nothing; "添加…" asks for a new name and adds it to the list, selected, when it keeps the
// name rules, each broken rule shown in a warning.
class PupilDialog : public QDialog {
    Q_OBJECT
  public:
    // The owner is the window the dialog belongs to. The warnings open over the dialog, or
    // go through messages when given.
    explicit PupilDialog(const PupilDialogState& state, QWidget* owner = nullptr,
                         Dialogs* messages = nullptr);

    // Asks for a new pupil's name, offering the text given; nullopt when cancelled. An input
    // box by default; tests put their own answers here.
    std::function<std::optional<QString>(const QString& offered)> askName;

    PupilDialogResult result() const { return m_result; }

    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* noPupilButton() const { return m_noPupil; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "添加…": asks until the name keeps the rules or the question is cancelled.
    void addPupil();

  private:
    void choose(PupilDialogResult::Answer answer);
    std::optional<QString> askNameInInputBox(const QString& offered);
    QStringList names() const;

    QtDialogs m_overSelf;
    Dialogs& m_messages;
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_ok;
    QPushButton* m_noPupil;
    QPushButton* m_cancel;
    PupilDialogResult m_result;
};

}  // namespace numora
