#pragma once

#include <QImage>
#include <QWidget>

namespace numora {

// A picture inside an inward-shaded gradient frame, scaled to fit inside the frame with its
// proportions kept, and centred.
class FramedImage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFrameWidth = 8;

    explicit FramedImage(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    // Where the picture lands inside the widget.
    QRect imageRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_image;
};

}  // namespace numora
