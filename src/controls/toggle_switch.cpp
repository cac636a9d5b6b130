/*
 * The knob position m_knob, 0 off to 1 on, is all the painting reads; the ValueAnimator writes it
 * and repaints. A click goes through nextCheckState() and slides the knob; a state set from code
 * reaches checkStateSet() and jumps there. look() takes its colours from the theme matching the
 * switch's own palette.
 */
#include "controls/toggle_switch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/focus_ring.h"
#include "controls/layer.h"
#include "controls/shapes.h"

namespace {

constexpr double kSpacing = 8;
constexpr double kKnobInset = 1.5;
constexpr double kOffTrack = 0.14;
constexpr double kDisabled = 0.4;
constexpr double kSlideSeconds = 0.15;
constexpr double kRingGap = 1.5;

}  // namespace

ToggleLook toggleLook(double on, bool enabled, const QColor& tint, const QColor& label, const Theme& theme) {
  ToggleLook look;
  const QColor off = withOpacity(theme.primary, kOffTrack);
  // The track blends from the primary colour at 14% to the tint as the knob moves: halfway across,
  // it is half of each.
  look.track = mixed(off, tint, std::clamp(on, 0.0, 1.0));
  look.knob = QColor(Qt::white);
  look.label = label;
  // A disabled switch draws everything at 40% through drawLayer.
  look.opacity = enabled ? 1.0 : kDisabled;
  return look;
}

ToggleSwitch::ToggleSwitch(const QString& label, QFont font, QWidget* parent)
    : QAbstractButton(parent), m_font(std::move(font)), m_animator(this, 0, [this](double knob) {
        m_knob = knob;
        update();
      }) {
  setText(label);
  setCheckable(true);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The ring follows a capsule 1.5 larger than the track on every side.
  m_ring = new FocusRing(*this, [this] { return capsule(track().adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap)); });
}

ToggleSwitch::~ToggleSwitch() {
  delete m_ring.data();
}

void ToggleSwitch::setTint(std::optional<QColor> tint) {
  m_tint = std::move(tint);
  update();
}

void ToggleSwitch::setLabelColor(std::optional<QColor> color) {
  m_labelColor = std::move(color);
  update();
}

ToggleLook ToggleSwitch::look() const {
  const Theme& t = themeFor(*this);
  return toggleLook(m_knob, isEnabled(), m_tint.value_or(t.accent), m_labelColor.value_or(t.primary), t);
}

double ToggleSwitch::labelWidth() const {
  // No label means no gap, so the track starts at 0.
  return text().isEmpty() ? 0 : std::ceil(QFontMetricsF(m_font).horizontalAdvance(text())) + kSpacing;
}

QRectF ToggleSwitch::track() const {
  return {labelWidth(), (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight};
}

QSize ToggleSwitch::sizeHint() const {
  const QFontMetricsF metrics(m_font);
  const double height = std::max(kTrackHeight, metrics.ascent() + metrics.descent());
  return {static_cast<int>(std::ceil(labelWidth() + kTrackWidth)), static_cast<int>(std::ceil(height))};
}

void ToggleSwitch::checkStateSet() {
  // Shown from the model: no slide, the switch simply is in that state. A click slides.
  if (m_clicking) return;
  m_animator.set(isChecked() ? 1 : 0);
}

void ToggleSwitch::nextCheckState() {
  m_clicking = true;
  QAbstractButton::nextCheckState();
  m_clicking = false;
  m_animator.easeTo(isChecked() ? 1 : 0, kSlideSeconds);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  const ToggleLook l = look();
  const QRectF bounds(rect());
  const QRectF t = track();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  drawLayer(painter, bounds, l.opacity, [&](QPainter& p) {
    if (!text().isEmpty()) {
      p.setPen(l.label);
      p.setFont(m_font);
      p.drawText(QRectF(0, 0, t.left() - kSpacing, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    p.fillPath(capsule(t), l.track);
    const double knob = t.height() - 2 * kKnobInset;
    // The knob travels the track less the insets and its own size: 32 − 3 − 15 = 14, so at m_knob
    // 0.5 it sits 1.5 + 7 from the track's left.
    const double x = t.left() + kKnobInset + (t.width() - 2 * kKnobInset - knob) * m_knob;
    const QRectF disc(x, t.top() + kKnobInset, knob, knob);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(l.knob);
    p.drawEllipse(disc);
  });
}
