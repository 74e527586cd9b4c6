// A small turning wheel of dots that shows a search is running.
#pragma once

#include <QTimer>
#include <QWidget>

namespace velmarq::app {

class CBusyIndicator final : public QWidget {
    Q_OBJECT

  public:
    explicit CBusyIndicator(QWidget* parent = nullptr);

    // Shows the wheel and turns it; Stop halts and hides it.
    void Start();
    void Stop();
    bool turning() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer m_timer;
    int m_step = 0;
};

}  // namespace velmarq::app
