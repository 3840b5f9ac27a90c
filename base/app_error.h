#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace numora {

// The one error type of the program. It carries the message text that the default error
// box shows; file, list and conversion helpers throw it, and the handler guard catches it.
class AppError : public std::exception {
  public:
    explicit AppError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    static AppError cannotOpenFile(const QString& path);
    static AppError cannotCreateFile(const QString& path);
    static AppError listIndexOutOfBounds(qsizetype index);
    static AppError unableToInsertLine();
    static AppError notAnInteger(const QString& text);
    static AppError notAFloat(const QString& text);

  private:
    QString m_message;
    QByteArray m_utf8;
};

// The default error box shows the message with "." appended when its last character sorts
// after "." (so "Cannot open file x.tm" gains a full stop, "List index out of bounds (0)" not).
QString errorBoxText(const QString& message);

}  // namespace numora
