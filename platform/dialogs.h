#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace numora {

enum class MsgKind { Warning, Error, Information, Confirmation };

// Buttons of a message dialog, combinable.
enum MsgButton : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

enum class ModalResult { None, OK, Cancel, Yes, No };

// The open-file dialog component: it keeps the name chosen last and offers it again.
struct OpenDialogState {
    QString initialDir;
    QString filter;    // "description|pattern"
    QString fileName;  // the name chosen last, full path
};

// The save-file dialog: what it offers each time it runs.
struct SaveDialogState {
    QString caption;
    QString initialDir;
    QString fileName;    // the name offered; on OK, the chosen full path
    QString filter;      // "description|pattern"
    QString defaultExt;  // given to a typed name without an extension, without the dot
};

// The pupil dialog: the pupils it lists, in that order, and the one selected when it opens
// (empty, or not listed: the first).
struct PupilDialogState {
    QStringList pupils;
    QString selected;
    // The network edition: the pupils are the class's roster, so none is added and a drill
    // without a name is not offered.
    bool rosterOnly = false;
};

// What the pupil dialog ended with: a pupil (its name, maybe one added in the dialog), no
// pupil ("不记名"), or nothing changed ("取消").
struct PupilDialogResult {
    enum class Answer { Cancel, Pupil, NoPupil };
    Answer answer = Answer::Cancel;
    QString pupil;
};

// Every dialog the program shows, behind one seam so tests can script the answers.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The default error box: caption "Numora－单机版", stop icon, one OK button.
    // The text arrives with the "." rule already applied.
    virtual void errorBox(const QString& text) = 0;

    // The toolkit's message dialog: captions "Warning", "Error", "Information", "Confirm".
    virtual ModalResult messageDlg(const QString& text, MsgKind kind, int buttons,
                                   MsgButton defaultButton, MsgButton escapeButton) = 0;

    // A system message box with Yes and No and the information icon, modal to the whole
    // program, with no owner window.
    virtual ModalResult systemInfoYesNo(const QString& text, const QString& caption) = 0;

    // The standard input box with OK and Cancel; Cancel yields the default text.
    virtual QString inputBox(const QString& caption, const QString& prompt,
                             const QString& defaultText) = 0;

    // Runs the open-file dialog; on OK stores the chosen path in state.fileName.
    virtual bool openFile(OpenDialogState& state) = 0;

    // Runs the save-file dialog, which asks before replacing a file; on OK stores the
    // chosen path in state.fileName.
    virtual bool saveFile(SaveDialogState& state) = 0;

    // The pupil dialog "选择练习者", whose "添加…" adds a pupil by the name rules.
    virtual PupilDialogResult choosePupil(const PupilDialogState& state) = 0;
};

// The real dialogs, on Qt's widgets.
class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    void errorBox(const QString& text) override;
    ModalResult messageDlg(const QString& text, MsgKind kind, int buttons, MsgButton defaultButton,
                           MsgButton escapeButton) override;
    ModalResult systemInfoYesNo(const QString& text, const QString& caption) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    bool openFile(OpenDialogState& state) override;
    bool saveFile(SaveDialogState& state) override;
    // With the dialog, in app/pupil_dialog.cpp.
    PupilDialogResult choosePupil(const PupilDialogState& state) override;

  private:
    QWidget* m_owner;
};

// Places a dialog's frame centred over the owner's (over the screen without a visible
// owner), kept inside the screen, and keeps it there while the window manager frames it.
void centreOver(QWidget* dialog, QWidget* owner);

extern const char* const kApplicationTitle;  // "Numora－单机版"

}  // namespace numora
