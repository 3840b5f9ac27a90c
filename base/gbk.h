#pragma once

#include <QByteArray>
#include <QString>

namespace numora {

// Files hold GBK bytes. Decode only to show a row; encode only what the user typed or the
// program's own texts on their way into a file.
QString fromGbk(const QByteArray& bytes);
QByteArray toGbk(const QString& text);

}  // namespace numora
