#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QToolButton;

namespace numora {

// The window frame drawn by the program in place of the system's: a 29-pixel caption bar
// with close, minimise and help buttons, a 3-pixel border, and the client panel inside.
// The caption bar moves the window; the edges and corners resize it.
class WindowFrame : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCaptionHeight = 29;
    static constexpr int kBorder = 3;
    static constexpr int kMinimumSize = 100;

    explicit WindowFrame(QWidget* window);

    QWidget* clientPanel() const { return m_client; }
    QToolButton* closeButton() const { return m_close; }
    QToolButton* minimizeButton() const { return m_minimize; }
    QToolButton* helpButton() const { return m_help; }
    QColor captionTextColor() const;

    // Which edges a press at this window point would drag: Qt::LeftEdge etc., none outside
    // the bands (5 pixels at the left and top, 4 at the right and bottom).
    Qt::Edges edgesAt(const QPoint& windowPos) const;
    // The geometry a drag of the given edges by delta gives, at least 100 x 100.
    static QRect resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    bool handleMouse(QWidget* target, QEvent* event);
    void layoutChildren();

    QWidget* m_window;
    QWidget* m_client;
    QToolButton* m_close;
    QToolButton* m_minimize;
    QToolButton* m_help;

    enum class Drag { None, Move, Resize };
    Drag m_drag = Drag::None;
    Qt::Edges m_edges;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};

}  // namespace numora
