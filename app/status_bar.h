#pragma once

#include <QWidget>

class QLabel;

namespace numora {

class XpUrl;

// The status bar along the bottom of the client area: one sunken panel of 100 pixels with
// its text centred (the hint panel), the rest plain but for the pupil link at its right
// end.
class HintStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString panelText READ panelText WRITE setPanelText)
  public:
    static constexpr int kHeight = 19;
    static constexpr int kPanelWidth = 100;

    explicit HintStatusBar(QWidget* parent = nullptr);
    void setPanelText(const QString& text);
    QString panelText() const { return m_text; }

    // The link that names the pupil, right-aligned in the window font, drawn as the
    // web-update link is.
    XpUrl* pupilLink() const { return m_pupilLink; }
    void setPupilText(const QString& text);

    // The network edition's note on drills not on the server yet, left-aligned after the
    // hint panel; its hint explains it. An empty text hides it.
    QLabel* networkLabel() const { return m_networkLabel; }
    void setNetworkText(const QString& text, const QString& hint);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void placePupilLink();
    void applyLinkFont();

    QString m_text;
    XpUrl* m_pupilLink = nullptr;
    QLabel* m_networkLabel = nullptr;
};

}  // namespace numora
