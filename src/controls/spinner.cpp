/*
 * Draws the spinner as eight spokes around its centre and moves a phase one spoke every 80 ms
 * while it is shown. Each timer tick advances the phase and repaints, and the paint pass shades
 * each spoke by how far it lies behind the phase. Whether animation is on is read only when the
 * widget is shown; if it is off, the timer never starts and the phase stays at 0. Hiding the
 * widget stops the timer.
 */
#include "controls/spinner.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "controls/animation.h"
#include "controls/theme.h"

namespace {

constexpr int kSide = 16;
constexpr int kSpokes = 8;
constexpr int kStepMs = 80;

}  // namespace

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(kSide, kSide);
  m_timer.setInterval(kStepMs);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    m_phase = (m_phase + 1) % kSpokes;
    update();
  });
}

QSize Spinner::sizeHint() const {
  return {kSide, kSide};
}

void Spinner::showEvent(QShowEvent*) {
  if (animation::enabled()) m_timer.start();
}

void Spinner::hideEvent(QHideEvent*) {
  m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = themeFor(*this).primary;
  const QPointF centre = QRectF(rect()).center();
  const double outer = kSide / 2.0 - 1, inner = outer * 0.5;
  for (int i = 0; i < kSpokes; ++i) {
    // The spoke at the phase is darkest; the ones behind it fade.
    const int behind = (m_phase - i + kSpokes) % kSpokes;
    QPen pen(withOpacity(ink, 1.0 - behind * 0.1), 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Subtracting a quarter turn puts spoke 0 straight up; because y grows downward, a rising i
    // goes round clockwise.
    const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
    const QPointF direction(std::cos(angle), std::sin(angle));
    painter.drawLine(centre + direction * inner, centre + direction * outer);
  }
}
