#include "panel/transitions.h"

#include <QVariantAnimation>
#include <QWidget>

#include "app/store.h"
#include "look/animation.h"
#include "look/easing.h"
#include "look/scale_fade.h"

namespace {

constexpr const char* kLeaving = "tavlinLeaving";
constexpr const char* kTransition = "tavlinTransition";

// A new transition takes over from one still running on the same widget.
void stopTransitions(QWidget* widget) {
  for (QVariantAnimation* run : widget->findChildren<QVariantAnimation*>(kTransition, Qt::FindDirectChildrenOnly))
    delete run;
}

ScaleFade* effectOf(QWidget* widget) {
  auto* effect = new ScaleFade(widget);
  widget->setGraphicsEffect(effect);
  return effect;
}

// Runs step(progress) from 0 to 1 over the list animation, then done(); both tied to `widget`.
template <class Step, class Done>
void animate(QWidget* widget, Step step, Done done) {
  auto* run = new QVariantAnimation(widget);
  run->setObjectName(kTransition);
  run->setStartValue(0.0);
  run->setEndValue(1.0);
  run->setDuration(static_cast<int>(Store::kListAnimationSeconds * 1000));
  run->setEasingCurve(animation::qtCurve(kEaseInOut));
  QObject::connect(run, &QVariantAnimation::valueChanged, widget, [step](const QVariant& value) { step(value.toDouble()); });
  QObject::connect(run, &QVariantAnimation::finished, widget, done);
  run->start(QAbstractAnimation::DeleteWhenStopped);
}

double between(double from, double to, double t) {
  return from + (to - from) * t;
}

}  // namespace

void fadeIn(QWidget* widget, bool animated, double fromScale) {
  stopTransitions(widget);
  if (!animated || !animation::enabled()) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  ScaleFade* effect = effectOf(widget);
  effect->set(fromScale, 0);
  animate(
      widget, [effect, fromScale](double t) { effect->set(between(fromScale, 1, t), t); },
      [widget] { widget->setGraphicsEffect(nullptr); });
}

void fadeOutAndDelete(QWidget* widget, bool animated, Leaving leaving, double toScale) {
  stopTransitions(widget);
  widget->setProperty(kLeaving, true);
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!animated || !animation::enabled() || !widget->isVisible()) {
    delete widget;
    return;
  }
  ScaleFade* effect = effectOf(widget);
  const int height = widget->height();
  const bool folds = leaving == Leaving::folds;
  // Squeezed by the fold, its content would crowd together: it is drawn as it looked.
  if (folds) {
    effect->freeze(*widget);
    widget->setMinimumHeight(0);
  }
  animate(
      widget,
      [widget, effect, height, folds, toScale](double t) {
        effect->set(between(1, toScale, t), 1 - t);
        if (folds) widget->setMaximumHeight(static_cast<int>(height * (1 - t)));
      },
      [widget] { widget->deleteLater(); });
}

void fadeOutAndHide(QWidget* widget, bool animated, double toScale) {
  stopTransitions(widget);
  if (!animated || !animation::enabled() || !widget->isVisible()) {
    widget->setGraphicsEffect(nullptr);
    widget->hide();
    return;
  }
  ScaleFade* effect = effectOf(widget);
  animate(
      widget, [effect, toScale](double t) { effect->set(between(1, toScale, t), 1 - t); },
      [widget] {
        widget->hide();
        widget->setGraphicsEffect(nullptr);
      });
}

bool isLeaving(const QWidget* widget) {
  return widget && widget->property(kLeaving).toBool();
}
