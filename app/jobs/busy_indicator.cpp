/*
 * Shows a ring of fading dots that turns between Start and Stop and is hidden otherwise. Each
 * timer tick advances m_step and requests a repaint, and paintEvent works out the whole picture
 * from m_step and the widget's size. The ticks need the GUI thread's event loop, so the ring
 * stands still while that thread is blocked.
 */
#include "app/jobs/busy_indicator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velmarq::app {
namespace {

constexpr int kDots = 8;
constexpr int kStepMs = 100;

}  // namespace

CBusyIndicator::CBusyIndicator(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kDots;
        update();
    });
    hide();
}

void CBusyIndicator::Start() {
    m_step = 0;
    show();
    m_timer.start();
}

void CBusyIndicator::Stop() {
    m_timer.stop();
    hide();
}

QSize CBusyIndicator::sizeHint() const {
    return {32, 32};
}

void CBusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double side = std::min(width(), height());
    const double dot = side / 7.0;
    const double radius = side / 2.0 - dot;
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kDots; ++i) {
        // The lead dot is darkest; the ones behind it fade.
        const int behind = (m_step - i + kDots) % kDots;
        QColor colour(0x1f, 0x4e, 0x9c);
        // The last dot is 7 steps behind and keeps an opacity of 1 - 0.77 = 0.23.
        colour.setAlphaF(1.0 - behind * 0.11);
        painter.setBrush(colour);
        // The quarter turn taken off puts dot 0 at the top; as y grows downwards, higher numbers
        // follow clockwise.
        const double angle = 2.0 * std::numbers::pi * i / kDots - std::numbers::pi / 2.0;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        painter.drawEllipse(at, dot / 2.0 + (behind == 0 ? 0.6 : 0.0),
                            dot / 2.0 + (behind == 0 ? 0.6 : 0.0));
    }
}

}  // namespace velmarq::app
