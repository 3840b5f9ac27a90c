#include "base/app_error.h"

namespace numora {

// The message is kept as UTF-8 as well, so what() can return a pointer that stays valid as long as
// this error does.
AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

AppError AppError::cannotOpenFile(const QString& path) {
    // Each factory only fills a fixed English sentence with its argument; every one builds through
    // the public constructor.
    return AppError(QStringLiteral("Cannot open file %1").arg(path));
}

AppError AppError::cannotCreateFile(const QString& path) {
    return AppError(QStringLiteral("Cannot create file %1").arg(path));
}

AppError AppError::listIndexOutOfBounds(qsizetype index) {
    return AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

AppError AppError::unableToInsertLine() {
    return AppError(QStringLiteral("Unable to insert a line"));
}

AppError AppError::notAnInteger(const QString& text) {
    return AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

AppError AppError::notAFloat(const QString& text) {
    return AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QString errorBoxText(const QString& message) {
    // The test compares UTF-16 code units. A message ending in a letter or digit gains ".", while
    // one ending in ")" or "." itself is left as it is. An empty message is returned unchanged.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

}  // namespace numora
