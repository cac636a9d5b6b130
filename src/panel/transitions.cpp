#include "panel/transitions.h"

#include <QVariantAnimation>
#include <QLayout>
#include <QWidget>

#include "controls/animation.h"
#include "controls/easing.h"
#include "controls/qt_text.h"
#include "controls/scale_fade.h"

namespace {

constexpr const char* kTransition = "tavlinTransition";

// A new transition takes over from one still running on the same widget.
void stopTransitions(QWidget* widget) {
  for (QVariantAnimation* run :
       widget->findChildren<QVariantAnimation*>(toQString(kTransition), Qt::FindDirectChildrenOnly))
    delete run;
}

// Qt draws an effect within an effect badly, so a widget that comes or goes inside one that is
// coming or going does so at once: the outer one's fade carries it. And a widget that starts to
// come or go first brings every transition inside it to its end.
bool insideTransition(const QWidget* widget) {
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (dynamic_cast<const ScaleFade*>(up->graphicsEffect())) return true;
  return false;
}

void finishTransitionsWithin(QWidget* widget) {
  for (QVariantAnimation* run : widget->findChildren<QVariantAnimation*>(toQString(kTransition)))
    if (run->parent() != widget) run->setCurrentTime(run->duration());
}

bool animates(QWidget* widget, bool animated) {
  if (!animated || !animation::enabled() || insideTransition(widget)) return false;
  finishTransitionsWithin(widget);
  return true;
}

ScaleFade* effectOf(QWidget* widget) {
  auto* effect = new ScaleFade(widget);
  widget->setGraphicsEffect(effect);
  return effect;
}

// Runs step(progress) from 0 to 1 over the list animation (or the given time and curve), then
// done(); both tied to `widget`.
template <class Step, class Done>
void animate(QWidget* widget, Step step, Done done, double seconds = kListAnimationSeconds,
             const CubicBezier& curve = kEaseInOut) {
  auto* run = new QVariantAnimation(widget);
  run->setObjectName(kTransition);
  run->setStartValue(0.0);
  run->setEndValue(1.0);
  run->setDuration(static_cast<int>(seconds * 1000));
  run->setEasingCurve(animation::qtCurve(curve));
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
  if (!animates(widget, animated)) {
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
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!widget->isVisible() || !animates(widget, animated)) {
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
  if (!widget->isVisible() || !animates(widget, animated)) {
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

void hideWhenEmptied(QWidget* widget, bool animated) {
  stopTransitions(widget);
  widget->setGraphicsEffect(nullptr);
  if (!widget->isVisible() || !animated || !animation::enabled() || insideTransition(widget)) {
    widget->hide();
    return;
  }
  animate(widget, [](double) {}, [widget] { widget->hide(); });
}

void unfold(QWidget* widget, bool open, bool animated, double seconds) {
  const bool wasShown = widget->isVisible();
  const int from = wasShown ? widget->height() : 0;
  stopTransitions(widget);
  widget->setMaximumHeight(QWIDGETSIZE_MAX);
  widget->setGraphicsEffect(nullptr);
  if ((!open && !wasShown) || !animates(widget, animated)) {
    widget->setVisible(open);
    return;
  }
  // Laid out at its full height and drawn as it looks there, the block never crowds its lines.
  const int width = widget->parentWidget() ? widget->parentWidget()->width() : widget->width();
  const int full = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
  widget->show();
  widget->resize(width, full);
  if (widget->layout()) widget->layout()->activate();
  ScaleFade* effect = effectOf(widget);
  effect->freeze(*widget);
  const int to = open ? full : 0;
  const double opacityFrom = full > 0 ? static_cast<double>(from) / full : 0;
  widget->setMaximumHeight(from);
  effect->set(1, opacityFrom);
  animate(
      widget,
      [widget, effect, from, to, opacityFrom, open](double t) {
        widget->setMaximumHeight(static_cast<int>(from + (to - from) * t));
        effect->set(1, open ? between(opacityFrom, 1, t) : opacityFrom * (1 - t));
      },
      [widget, open] {
        widget->setGraphicsEffect(nullptr);
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
        widget->setVisible(open);
      },
      seconds, kEaseOut);
}

