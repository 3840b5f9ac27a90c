#pragma once

#include <QString>
#include <QWidget>

namespace numora {

// A panel with a lowered outer and a raised inner bevel, and a centred caption.
class BevelPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
  public:
    explicit BevelPanel(QWidget* parent = nullptr);
    void setCaption(const QString& caption) {
        m_caption = caption;
        update();
    }
    QString caption() const { return m_caption; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_caption;
};

}  // namespace numora
