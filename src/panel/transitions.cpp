#include "panel/transitions.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include "app/store.h"
#include "look/animation.h"
#include "look/easing.h"

namespace {

constexpr const char* kLeaving = "tavlinLeaving";

QEasingCurve listCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(kEaseInOut.x1, kEaseInOut.y1), QPointF(kEaseInOut.x2, kEaseInOut.y2),
                              QPointF(1, 1));
  return curve;
}

// Runs step(progress) from 0 to 1 over the list animation, then done(); both tied to `widget`.
template <class Step, class Done>
void animate(QWidget* widget, Step step, Done done) {
  auto* run = new QVariantAnimation(widget);
  run->setStartValue(0.0);
  run->setEndValue(1.0);
  run->setDuration(static_cast<int>(Store::kListAnimationSeconds * 1000));
  run->setEasingCurve(listCurve());
  QObject::connect(run, &QVariantAnimation::valueChanged, widget, [step](const QVariant& value) { step(value.toDouble()); });
  QObject::connect(run, &QVariantAnimation::finished, widget, done);
  run->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

void fadeIn(QWidget* widget, bool animated) {
  if (!animated || !animation::enabled()) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0);
  widget->setGraphicsEffect(effect);
  animate(widget, [effect](double t) { effect->setOpacity(t); }, [widget] { widget->setGraphicsEffect(nullptr); });
}

void fadeOutAndDelete(QWidget* widget, bool animated, Leaving leaving) {
  widget->setProperty(kLeaving, true);
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!animated || !animation::enabled() || !widget->isVisible()) {
    delete widget;
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(widget);
  widget->setGraphicsEffect(effect);
  const int height = widget->height();
  const bool folds = leaving == Leaving::folds;
  if (folds) widget->setMinimumHeight(0);
  animate(
      widget,
      [widget, effect, height, folds](double t) {
        effect->setOpacity(1 - t);
        if (folds) widget->setMaximumHeight(static_cast<int>(height * (1 - t)));
      },
      [widget] { widget->deleteLater(); });
}

bool isLeaving(const QWidget* widget) {
  return widget && widget->property(kLeaving).toBool();
}
