#pragma once
// How cards and rows come and go when the store's lists change: they fade in, and fade and fold
// away before they are deleted, over the store's list animation. Unanimated changes (and every
// change while animation is off) take effect at once.
class QWidget;

void fadeIn(QWidget* widget, bool animated);
// How a leaving widget gives up its room: a card or a row folds away in its column; a page that
// shares its place with the one coming in keeps its size while it fades.
enum class Leaving { folds, inPlace };
// The widget is taken out of its owner's bookkeeping already; it is deleted at the end.
void fadeOutAndDelete(QWidget* widget, bool animated, Leaving leaving = Leaving::folds);
// True from fadeOutAndDelete() on: the widget keeps its place only while it fades.
bool isLeaving(const QWidget* widget);
