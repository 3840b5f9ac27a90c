#pragma once

#include <QByteArray>
#include <QString>

namespace numora {

// Files larger than this are refused by the viewer ("Text exceeds memo capacity").
constexpr qint64 kViewerMaxBytes = 16 * 1024 * 1024;

// The text the viewer shows for a file's bytes: cut at the first NUL, every line end made
// one line break (CR LF, lone CR, lone LF; LF CR is two). Valid UTF-8 that holds non-ASCII
// text is shown as UTF-8; everything else as GBK.
QString viewerText(const QByteArray& bytes);

// The viewer's choice of encoding for text cut at its first NUL: UTF-8 when the text is
// valid UTF-8 and holds non-ASCII bytes; GBK otherwise (so plain ASCII counts as GBK).
bool readsAsUtf8(QByteArrayView text);

}  // namespace numora
