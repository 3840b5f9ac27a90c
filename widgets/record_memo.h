#pragma once

#include <QByteArray>
#include <QPlainTextEdit>

#include "files/rows.h"

namespace numora {

// A read-only text box that holds its lines as GBK byte rows (the record list). It wraps
// long lines on screen only.
class RecordMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit RecordMemo(QWidget* parent = nullptr);
    const Rows& lines() const { return m_lines; }
    void appendLine(const QByteArray& line);
    void deleteLine(qsizetype index);
    void clearLines();  // nothing happens for an index that is no line

  private:
    void refresh();
    Rows m_lines;
};

}  // namespace numora
