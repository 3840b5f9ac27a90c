/*
 * Keeps the path of the record on show and whether one is open, and reads a record's bytes, with a
 * size cap, into the text the viewer shows. It also names the record folder and the starting
 * folder for the class table's save dialog.
 */
#include "tools/record_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/app_error.h"
#include "base/text.h"
#include "files/regular_file.h"
#include "files/viewer_text.h"

namespace numora {

QString RecordViewer::recordFolder(const QString& baseDir) {
    return baseDir + QStringLiteral("/job");
}

QString RecordViewer::exportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents location is reported or it is not an
    // existing folder.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString RecordViewer::open(const QString& path) {
    // close() runs first and the state is set only after the read and conversion succeed, so any
    // throw leaves the viewer closed.
    close();
    const QByteArray bytes = readFileBytes(path, kViewerMaxBytes);
    // A result longer than the limit shows that the file is larger than the memo can hold.
    if (bytes.size() > kViewerMaxBytes) throw AppError(u("Text exceeds memo capacity"));
    QString text = viewerText(bytes);
    m_path = path;
    m_open = true;
    return text;
}

void RecordViewer::close() {
    m_path.clear();
    m_open = false;
}

}  // namespace numora
