#pragma once

#include <QString>

namespace numora {

// The record viewer's rules: where it looks for records, how it reads one and what it shows.
// It holds the record on show, if any.
class RecordViewer {
  public:
    // The program folder's job/, where the records are.
    static QString recordFolder(const QString& baseDir);
    // Where the class table's save dialog starts: the account's documents folder, or its home
    // folder when there is none. Never job/, which every account may write.
    static QString exportFolder();

    // Reads the record through the regular-file reader, never more than kViewerMaxBytes plus
    // one byte, and returns the text to show. Throws "Cannot open file <path>" when it is no
    // regular file or cannot be read, and "Text exceeds memo capacity" when it is larger than
    // the limit; the viewer then stays closed.
    QString open(const QString& path);
    void close();
    bool isOpen() const { return m_open; }
    // The record on show; empty while closed.
    const QString& path() const { return m_path; }

  private:
    QString m_path;
    bool m_open = false;
};

}  // namespace numora
