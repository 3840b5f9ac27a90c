/*
 * Moves the self-made bank between its two files and its two row lists, keeping questions and
 * answers paired by row number. Loading and every edit set m_changing for their whole duration
 * through a scoped rollback. add and change check both texts before touching either list, and
 * every edit acts on the same picked row in both lists.
 */
#include "tools/bank_editor.h"

#include <QScopedValueRollback>

#include "base/gbk.h"
#include "files/editable_rows.h"
#include "files/file_writer.h"
#include "files/question_bank.h"
#include "files/regular_file.h"

namespace numora {

void BankEditor::load(const QString& baseDir) {
    // The rollback resets m_changing on return and on a throw, so a failed read does not leave
    // changingLists() true.
    const QScopedValueRollback<bool> changing(m_changing, true);
    m_questions.clear();
    m_answers.clear();
    // Questions are read first, so a failure on the answers leaves the questions loaded and the
    // answers empty.
    m_questions.setContent(readBankFile(joinPath(baseDir, kSelfMadeQuestions)));
    m_answers.setContent(readBankFile(joinPath(baseDir, kSelfMadeAnswers)));
}

void BankEditor::save(const QString& baseDir) const {
    // The questions file is written first, and it is not undone when writing the answers fails.
    writeFileAtomically(joinPath(baseDir, kSelfMadeQuestions), m_questions.fileBytes());
    writeFileAtomically(joinPath(baseDir, kSelfMadeAnswers), m_answers.fileBytes());
}

QString BankEditor::pickedQuestion() const {
    return fromGbk(m_questions.row(m_index));
}

QString BankEditor::pickedAnswer() const {
    return fromGbk(m_answers.row(m_index));
}

bool BankEditor::add(const QString& question, const QString& answer) {
    // Both texts are checked before either list changes, so a refusal cannot leave the lists
    // unpaired.
    if (!fitsInOneRow(question) || !fitsInOneRow(answer)) return false;
    const QScopedValueRollback<bool> changing(m_changing, true);
    m_questions.add(toGbk(question));
    m_answers.add(toGbk(answer));
    return true;
}

bool BankEditor::change(const QString& question, const QString& answer) {
    if (!fitsInOneRow(question) || !fitsInOneRow(answer)) return false;
    const QScopedValueRollback<bool> changing(m_changing, true);
    m_questions.replace(m_index, toGbk(question));
    m_answers.replace(m_index, toGbk(answer));
    return true;
}

void BankEditor::remove() {
    const QScopedValueRollback<bool> changing(m_changing, true);
    m_questions.remove(m_index);
    m_answers.remove(m_index);
}

}  // namespace numora
