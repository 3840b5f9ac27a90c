#pragma once

#include <QWidget>

namespace numora {

// The status bar along the bottom of the client area: one sunken panel of 100 pixels with
// its text centred (the hint panel), the rest plain.
class HintStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString panelText READ panelText WRITE setPanelText)
  public:
    static constexpr int kHeight = 19;
    static constexpr int kPanelWidth = 100;

    explicit HintStatusBar(QWidget* parent = nullptr);
    void setPanelText(const QString& text);
    QString panelText() const { return m_text; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_text;
};

}  // namespace numora
