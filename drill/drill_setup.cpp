// Choosing range, mode and amount, the custom amount and the log-in.
#include "app/tform1.h"
#include "drill/drill_state.h"
#include "platform/convert.h"
#include "platform/text.h"
#include "widgets/flat_style.h"

namespace numora {

namespace {

// Amounts in seconds, for mode row 0 (timed).
const QStringList& timedPresets() {
    static const QStringList presets = {"60", "120", "180", "240", "300", "600"};
    return presets;
}

const QStringList& countPresets() {
    static const QStringList presets = {"10", "50", "100", "200", "500", "1000"};
    return presets;
}

}  // namespace

void TForm1::FlatComboBox1Change() {
    drillState().RangeIndex = FlatComboBox1->currentIndex();
}

// The mode decides which presets the amount box lists.
void TForm1::FlatComboBox2Change() {
    drillState().ModeIndex = FlatComboBox2->currentIndex();
    // The amount box keeps its text and AmountChoice its value: a "60" picked for a timed
    // drill stays the amount when the mode turns to fixed count.
    replaceComboItems(FlatComboBox3,
                      FlatComboBox2->currentIndex() == 0 ? timedPresets() : countPresets());
}

void TForm1::FlatComboBox3Change() {
    drillState().AmountChoice = FlatComboBox3->currentIndex();
}

// The typed text becomes the box's text, and its integer value is stored as AmountChoice. A custom
// amount thus counts as chosen unless it is negative.
void TForm1::FlatButton6Click() {
    const QString text =
        dialogs().inputBox(u("请输入"), u("提示：训练量为数字！        "), u("300"));
    FlatComboBox3->setEditText(text);
    drillState().AmountChoice = strToInt(FlatComboBox3->currentText());
}

// A choice still at -1 stops the log-in with an error box, and nothing else changes.
void TForm1::FlatButton1Click() {
    DrillState& s = drillState();
    if (s.RangeIndex < 0 || s.ModeIndex < 0 || s.AmountChoice < 0) {
        dialogs().messageDlg(u("训练项目选择是否正确？"), MsgKind::Error, mbOK, mbOK, mbOK);
        return;
    }
    // The heading shows the range list's own text for the chosen row.
    Label6->setText(u("您正在进行的是  ") + FlatComboBox1->itemText(s.RangeIndex));

    Panel1->show();
    FlatPanel1->hide();
    FlatPanel2->hide();
    FlatPanel3->hide();
    FlatPanel4->hide();
    FlatPanel5->hide();
    FlatButton3->setFocus();

    const QString amount = FlatComboBox3->currentText();
    // ModeIndex 0 is timed. Its labels count seconds down and questions up; the fixed-count branch
    // does the reverse.
    if (s.ModeIndex == 0) {
        Label7->setText(u("训练方式：计时    训练时间：") + amount + u("秒"));
        Label11->setText(u("规定时间："));
        Label15->setText(amount + u("秒"));
        Label12->setText(u("剩余时间："));
        Label16->setText(amount + u("秒"));
        Label13->setText(u("完成题数："));
        Label17->setText(u("0道"));
    } else {
        Label7->setText(u("训练方式：计题    训练题量：") + amount + u("道"));
        Label11->setText(u("规定题数："));
        Label15->setText(amount + u("道"));
        Label12->setText(u("剩余题数："));
        Label16->setText(amount + u("道"));
        Label13->setText(u("使用时间："));
        Label17->setText(u("0秒"));
    }
    Label14->setText(u("正确题数："));
    Label18->setText(u("0道"));

    // Both lists are emptied before loadBank fills them for the chosen range from BaseDir.
    FlatListBox2.clear();
    FlatListBox1.clear();
    loadBank(s.BaseDir, s.RangeIndex, FlatListBox1, FlatListBox2);
}

}  // namespace numora
