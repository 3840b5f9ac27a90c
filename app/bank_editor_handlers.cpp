// The self-made bank editor.
#include <QApplication>

#include "app/tform1.h"
#include "drill/drill_session.h"
#include "files/question_bank.h"
#include "files/text_rows.h"
#include "platform/gbk.h"
#include "platform/text.h"
#include "tools/editor_input.h"
#include "tools/row_list_model.h"
#include "widgets/flat_style.h"

namespace numora {

namespace {

// Marks the editor's own changes to its lists for as long as it lives. A list view moves its
// current row when rows are removed (in single selection it selects the next row); that is
// not the user picking a row, so the row handlers ignore it.
class ListsChanging {
  public:
    explicit ListsChanging(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~ListsChanging() { m_flag = m_previous; }
    ListsChanging(const ListsChanging&) = delete;
    ListsChanging& operator=(const ListsChanging&) = delete;

  private:
    bool& m_flag;
    bool m_previous;
};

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
    const ListsChanging changing(m_editorListsChanging);
    ListBox7Rows->clear();
    ListBox8Rows->clear();
    // Questions first here: a missing make.da leaves the questions on show.
    const QString& base = m_session->state().BaseDir;
    ListBox7Rows->setContent(readFileBytes(joinPath(base, kSelfMadeQuestions)));
    ListBox8Rows->setContent(readFileBytes(joinPath(base, kSelfMadeAnswers)));
}

void TForm1::selectEditorRow(QListView* list) {
    if (m_editorListsChanging || !rowPicked(list)) return;
    DrillState& s = m_session->state();
    s.EditorIndex = list->currentIndex().row();
    // Both lists are read at the same row number, whichever list was clicked.
    editor.FlatEdit6->setText(fromGbk(ListBox7Rows->row(s.EditorIndex)));
    editor.FlatEdit7->setText(fromGbk(ListBox8Rows->row(s.EditorIndex)));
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
    if (refuseLineBreaks(dialogs(), editor.FlatEdit6->text(), editor.FlatEdit7->text())) return;
    const ListsChanging changing(m_editorListsChanging);
    ListBox7Rows->add(toGbk(editor.FlatEdit6->text()));
    ListBox8Rows->add(toGbk(editor.FlatEdit7->text()));
}

void TForm1::FlatButton14Click() {
    if (refuseLineBreaks(dialogs(), editor.FlatEdit6->text(), editor.FlatEdit7->text())) return;
    const int i = m_session->state().EditorIndex;
    const ListsChanging changing(m_editorListsChanging);
    ListBox7Rows->replace(i, toGbk(editor.FlatEdit6->text()));
    ListBox8Rows->replace(i, toGbk(editor.FlatEdit7->text()));
}

void TForm1::FlatButton15Click() {
    const int i = m_session->state().EditorIndex;
    const ListsChanging changing(m_editorListsChanging);
    ListBox7Rows->remove(i);
    ListBox8Rows->remove(i);
}

void TForm1::FlatButton16Click() {
    if (dialogs().messageDlg(u("编辑完成吗？"), MsgKind::Warning, mbYes | mbNo, mbYes, mbNo) !=
        ModalResult::Yes)
        return;
    const QString& base = m_session->state().BaseDir;
    writeFileAtomically(joinPath(base, kSelfMadeQuestions), ListBox7Rows->fileBytes());
    writeFileAtomically(joinPath(base, kSelfMadeAnswers), ListBox8Rows->fileBytes());
    ui.FlatPanel4->hide();
}

void TForm1::FlatButton17Click() {
    ui.FlatPanel4->hide();
    ui.FlatPanel2->show();
}

}  // namespace numora
