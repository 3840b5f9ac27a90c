#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace numora::test {

// A throw-away program folder: data/, sound/ and job/ are created on request.
class TempBase {
  public:
    TempBase();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    void mkdir(const QString& relative) const;
    void write(const QString& relative, const QByteArray& bytes) const;  // makes parent folders
    QByteArray read(const QString& relative) const;                      // empty if missing
    bool exists(const QString& relative) const;

  private:
    QTemporaryDir m_dir;
};

// Special files inside the folder: a named pipe, and a bound (listening-less) Unix socket.
// Each returns its path, or an empty string when the system refuses to make one.
QString makeFifo(const TempBase& base, const QString& relative);
QString makeSocketFile(const TempBase& base, const QString& relative);

// The source tree's root (set by CTest), for tests that read shipped data.
QString sourceDir();

// The message of the error that f throws, or "<no error>".
QString errorOf(const std::function<void()>& f);

// GBK bytes of a UTF-8 literal.
QByteArray gbk(const char* utf8);

}  // namespace numora::test
