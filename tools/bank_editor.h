#pragma once

#include <QString>

#include "tools/row_list_model.h"

namespace numora {

// The self-made bank editor's rules: the bank's question and answer files read into two
// lists, the row picked, the edits, and both files written back. The lists are models a
// view can show; rows stay GBK bytes, so untouched rows are written back as they were read.
class BankEditor {
  public:
    RowListModel& questions() { return m_questions; }
    RowListModel& answers() { return m_answers; }
    const RowListModel& questions() const { return m_questions; }
    const RowListModel& answers() const { return m_answers; }

    // Empties both lists, then reads the program folder's make.tm and make.da into them,
    // questions first: a missing make.da leaves the questions loaded. The picked row stays.
    // Throws "Cannot open file <path>".
    void load(const QString& baseDir);
    // Writes make.tm, then make.da, through the one writer; when the second fails the first
    // stands new beside the old second. Throws "Cannot create file <path>".
    void save(const QString& baseDir) const;

    // The row that change and remove act on: the row last picked in either list, both lists
    // being read at that number. 0 until a row is picked.
    int index() const { return m_index; }
    void pick(int row) { m_index = row; }
    // The picked row's texts, decoded; throw "List index out of bounds (i)" when a list has
    // no such row.
    QString pickedQuestion() const;
    QString pickedAnswer() const;

    // A question and an answer as a new last row of their lists, or in place of the picked
    // row (at the row count or -1 they are added, as a string list does). Either refuses,
    // changing nothing and returning false, when a text holds a line break, a carriage return
    // or a NUL: saved, it would split its row in two and pair every later question with the
    // wrong answer.
    bool add(const QString& question, const QString& answer);
    bool change(const QString& question, const QString& answer);
    // Removes the picked row from both lists; a list without that row stays as it is.
    void remove();

    // True while the editor itself changes its lists: a view then moves its current row
    // (removing rows selects the next one), which is not the user picking a row.
    bool changingLists() const { return m_changing; }

  private:
    RowListModel m_questions;
    RowListModel m_answers;
    int m_index = 0;
    bool m_changing = false;
};

}  // namespace numora
