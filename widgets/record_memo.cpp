/*
 * Keeps the raw GBK rows in m_lines and shows their text decoded through fromGbk. Appending adds
 * one paragraph to the display, while deleting rebuilds the whole text from m_lines so the two
 * stay in step.
 */
#include "widgets/record_memo.h"

#include "base/gbk.h"

namespace numora {

RecordMemo::RecordMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
}

void RecordMemo::appendLine(const QByteArray& line) {
    m_lines.append(line);
    appendPlainText(fromGbk(line));
}

void RecordMemo::clearLines() {
    m_lines.clear();
    clear();
}

void RecordMemo::deleteLine(qsizetype index) {
    // An index outside the rows leaves both the rows and the display unchanged.
    if (index < 0 || index >= m_lines.size()) return;
    m_lines.removeAt(index);
    refresh();
}

void RecordMemo::refresh() {
    QString text;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // Putting newlines only between rows means there is no trailing empty line.
        if (i) text += QLatin1Char('\n');
        text += fromGbk(m_lines[i]);
    }
    setPlainText(text);
}

}  // namespace numora
