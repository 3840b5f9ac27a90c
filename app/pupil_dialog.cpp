/*
 * Shows a pupil chooser filled from a PupilDialogState and records the user's answer for
 * QtDialogs::choosePupil to return after the modal run. The OK button, a double-click and the
 * no-pupil button all go through choose, which stores m_result and accepts. Cancel rejects and
 * leaves m_result as it was constructed. addPupil asks through the replaceable askName, checks the
 * name against the names already listed, and warns through m_messages. It inserts an accepted name
 * at its sorted place and selects it.
 */
#include "app/pupil_dialog.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/text.h"
#include "drill/pupils.h"
#include "widgets/flat_style.h"
#include "widgets/xp_button.h"

namespace numora {

namespace {

XpButton* button(const char* caption, QWidget* parent) {
    auto* b = new XpButton(parent);
    b->setText(u(caption));
    b->setFixedSize(75, 24);  // the control panel's buttons
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// m_overSelf is declared before m_messages, so it is already built when m_messages binds to it in
// the case where no messages object is given.
PupilDialog::PupilDialog(const PupilDialogState& state, QWidget* owner, Dialogs* messages)
    : QDialog(owner),
      m_overSelf(this),
      m_messages(messages ? *messages : m_overSelf),
      m_list(new QListWidget(this)),
      m_add(button("添加…", this)),
      m_ok(button("确定", this)),
      m_noPupil(button("不记名", this)),
      m_cancel(button("取消", this)) {
    setObjectName(QStringLiteral("PupilDialog"));
    setWindowTitle(u("选择练习者"));
    // A dialog is a window of its own and does not take its owner's font or look.
    setFont(layoutFont("MS Sans Serif", 11));
    setStyleSheet(flatControlStyleSheet());
    // Set here as the default; a caller may replace it any time before the add button is pressed.
    askName = [this](const QString& offered) { return askNameInInputBox(offered); };

    auto* caption = new QLabel(u("请选择练习者："), this);
    m_list->setObjectName(QStringLiteral("PupilList"));
    m_list->setFont(layoutFont("宋体", 16));
    m_list->setFixedSize(200, 220);
    // Rows with room between them, easy to hit for a child.
    m_list->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 4px; }"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->addItems(state.pupils);
    const QList<QListWidgetItem*> selected = m_list->findItems(state.selected, Qt::MatchExactly);
    // An empty or unlisted selected name falls back to row 0, or to -1 (nothing current) when the
    // list is empty.
    m_list->setCurrentRow(selected.isEmpty() || state.selected.isEmpty()
                              ? (m_list->count() > 0 ? 0 : -1)
                              : m_list->row(selected.first()));

    m_ok->setDefault(true);
    m_add->setVisible(!state.rosterOnly);
    m_noPupil->setVisible(!state.rosterOnly);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_noPupil);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    body->addWidget(m_list);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(caption);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // With no current item, OK stays disabled, for example when a roster-only dialog gets an empty
    // roster.
    const auto updateOk = [this] { m_ok->setEnabled(m_list->currentItem() != nullptr); };
    updateOk();
    connect(m_list, &QListWidget::currentItemChanged, this, updateOk);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        choose(PupilDialogResult::Answer::Pupil);
    });
    connect(m_ok, &QPushButton::clicked, this,
            [this] { choose(PupilDialogResult::Answer::Pupil); });
    connect(m_noPupil, &QPushButton::clicked, this,
            [this] { choose(PupilDialogResult::Answer::NoPupil); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &PupilDialog::addPupil);
    m_list->setFocus();
}

void PupilDialog::choose(PupilDialogResult::Answer answer) {
    if (answer == PupilDialogResult::Answer::Pupil) {
        const QListWidgetItem* item = m_list->currentItem();
        // Nothing is chosen, so the dialog stays open rather than accepting without a name.
        if (!item) return;
        m_result = {answer, item->text()};
    } else {
        m_result = {answer, QString()};
    }
    accept();
}

QStringList PupilDialog::names() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->item(i)->text();
    return out;
}

void PupilDialog::addPupil() {
    QString offered;
    for (;;) {
        const std::optional<QString> typed = askName(offered);
        if (!typed) break;
        const QStringList taken = names();
        const PupilNameError error = checkPupilName(*typed, taken);
        if (error != PupilNameError::None) {
            m_messages.messageDlg(pupilNameErrorText(error), MsgKind::Warning, mbOK, mbOK, mbOK);
            // The loop asks again with the rejected text until it passes the checks or askName
            // returns nullopt.
            offered = *typed;  // offered again to be put right
            continue;
        }
        const QString name = trimPupilName(*typed);
        QStringList all = taken;
        all << name;
        sortPupilNames(all);
        // The name's index in the sorted copy is its row. Inserting there keeps the list in
        // sortPupilNames order, provided it was in that order already. For example, with A and C
        // listed, adding B gives A, B, C and row 1.
        const int row = static_cast<int>(all.indexOf(name));
        m_list->insertItem(row, name);
        m_list->setCurrentRow(row);
        break;
    }
    // Focus returns to the list whether a name was added or the question was cancelled.
    m_list->setFocus();
}

std::optional<QString> PupilDialog::askNameInInputBox(const QString& offered) {
    QInputDialog input(this);
    input.setWindowTitle(u("添加练习者"));
    input.setLabelText(u("练习者的名字："));
    input.setTextValue(offered);
    input.setOkButtonText(u("确定"));
    input.setCancelButtonText(u("取消"));
    centreOver(&input, this);
    if (input.exec() != QDialog::Accepted) return std::nullopt;
    return input.textValue();
}

PupilDialogResult QtDialogs::choosePupil(const PupilDialogState& state) {
    PupilDialog dialog(state, m_owner);
    centreOver(&dialog, m_owner);
    // The exec result is ignored; m_result alone tells which answer was given.
    dialog.exec();
    return dialog.result();
}

}  // namespace numora
