#pragma once

#include <QByteArray>
#include <QLabel>

namespace numora {

// A label whose caption is a row of GBK bytes, kept as they are and decoded only to show.
class ByteLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ByteLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    void setBytes(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }

  private:
    QByteArray m_bytes;
};

}  // namespace numora
