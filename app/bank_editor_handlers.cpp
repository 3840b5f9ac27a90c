// The self-made bank editor.
#include "app/tform1.h"
#include "base/text.h"
#include "widgets/flat_style.h"

namespace numora {

namespace {

// Shown for a question or answer that the editor refuses because it would not stay one row.
void refuseLineBreaks(Dialogs& dialogs) {
    dialogs.errorBox(QStringLiteral("题目和答案不能包含换行。"));
}

// A row is picked by a click or by the keyboard, and either selects it. A view also makes a
// row current without selecting it, when it gains the focus with no current row; that picks
// nothing.
bool rowPicked(const QListView* list) {
    const QModelIndex current = list->currentIndex();
    return current.isValid() && list->selectionModel()->isSelected(current);
}

}  // namespace

void TForm1::FlatButton8Click() {
    ui.FlatPanel2->hide();
    ui.FlatPanel3->hide();
    ui.FlatPanel4->show();
    ui.FlatPanel5->hide();
    m_bankEditor.load(BaseDir);
}

void TForm1::selectEditorRow(QListView* list) {
    if (m_bankEditor.changingLists() || !rowPicked(list)) return;
    m_bankEditor.pick(list->currentIndex().row());
    editor.FlatEdit6->setText(m_bankEditor.pickedQuestion());
    editor.FlatEdit7->setText(m_bankEditor.pickedAnswer());
    editor.FlatButton14->setEnabled(true);
    editor.FlatButton15->setEnabled(true);
}

void TForm1::ListBox7Click() {
    selectEditorRow(editor.ListBox7);
}
void TForm1::ListBox8Click() {
    selectEditorRow(editor.ListBox8);
}

void TForm1::FlatButton11Click() {
    editor.FlatEdit6->setText(editor.FlatEdit6->text() + u("×"));
}
void TForm1::FlatButton12Click() {
    editor.FlatEdit6->setText(editor.FlatEdit6->text() + u("÷"));
}

void TForm1::FlatButton13Click() {
    if (!m_bankEditor.add(editor.FlatEdit6->text(), editor.FlatEdit7->text()))
        refuseLineBreaks(dialogs());
}

void TForm1::FlatButton14Click() {
    if (!m_bankEditor.change(editor.FlatEdit6->text(), editor.FlatEdit7->text()))
        refuseLineBreaks(dialogs());
}

void TForm1::FlatButton15Click() {
    m_bankEditor.remove();
}

void TForm1::FlatButton16Click() {
    if (dialogs().messageDlg(u("编辑完成吗？"), MsgKind::Warning, mbYes | mbNo, mbYes, mbNo) !=
        ModalResult::Yes)
        return;
    m_bankEditor.save(BaseDir);
    ui.FlatPanel4->hide();
}

void TForm1::FlatButton17Click() {
    ui.FlatPanel4->hide();
    ui.FlatPanel2->show();
}

}  // namespace numora
