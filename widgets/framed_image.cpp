/*
 * Paints a panel filled with the palette's window colour, a kFrameWidth-pixel frame shaded from
 * lighter at its outer edge to darker at its inner edge, and the held image inside it. setImage
 * stores the image and schedules a repaint. paintEvent draws the frame ring by ring, then draws
 * the image into imageRect.
 */
#include "widgets/framed_image.h"

#include <QPainter>

namespace numora {

FramedImage::FramedImage(QWidget* parent) : QWidget(parent) {}

void FramedImage::setImage(const QImage& image) {
    m_image = image;
    update();
}

QRect FramedImage::imageRect() const {
    // The inner area is the widget minus the frame on every side: a 100x80 widget gives an 84x64
    // area at (8,8).
    const QRect inner = rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    // With no image or no room left inside the frame, the whole inner area (possibly empty) is
    // returned.
    if (m_image.isNull() || inner.isEmpty()) return inner;
    const QSize scaled = m_image.size().scaled(inner.size(), Qt::KeepAspectRatio);
    // Centres the scaled size: a 200x100 image in an 84x64 area scales to 84x42, and the top
    // offset is 8 + (64-42)/2 = 19.
    return QRect(inner.left() + (inner.width() - scaled.width()) / 2,
                 inner.top() + (inner.height() - scaled.height()) / 2, scaled.width(),
                 scaled.height());
}

void FramedImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Window);
    p.fillRect(rect(), face);
    // The frame darkens towards the picture, so it looks sunk into the panel.
    const QColor outer = face.lighter(108);
    const QColor inner = face.darker(150);
    for (int i = 0; i < kFrameWidth; ++i) {
        // t runs from 0 on the outermost ring to 1 on the innermost, in steps of 1/7 for a width
        // of 8. The check avoids dividing by zero when the width is 1.
        const double t = kFrameWidth > 1 ? double(i) / (kFrameWidth - 1) : 1.0;
        const QColor c = QColor::fromRgbF(outer.redF() + (inner.redF() - outer.redF()) * t,
                                          outer.greenF() + (inner.greenF() - outer.greenF()) * t,
                                          outer.blueF() + (inner.blueF() - outer.blueF()) * t);
        // The extra -1 is there because QRect's right and bottom are inclusive, so ring i lies
        // exactly i pixels in from each edge.
        const QRect r = rect().adjusted(i, i, -i - 1, -i - 1);
        // Top and left edges in shadow, bottom and right lighter: the inward shading.
        p.setPen(c.darker(110));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(c.lighter(110));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!m_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(imageRect(), m_image);
    }
}

}  // namespace numora
