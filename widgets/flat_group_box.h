#pragma once

#include <QString>
#include <QWidget>

namespace numora {

// A group box with a flat frame and its caption on the top edge.
class FlatGroupBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
  public:
    explicit FlatGroupBox(QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) {
        m_caption = caption;
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_caption;
};

}  // namespace numora
