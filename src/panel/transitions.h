#pragma once
// How cards and rows come and go when the store's lists change: they fade in, and fade and fold
// away before they are deleted, over the store's list animation. Unanimated changes (and every
// change while animation is off) take effect at once.
class QWidget;

void fadeIn(QWidget* widget, bool animated);
// The widget is taken out of its owner's bookkeeping already; it is deleted at the end.
void fadeOutAndDelete(QWidget* widget, bool animated);
// True from fadeOutAndDelete() on: the widget keeps its place only while it fades.
bool isLeaving(const QWidget* widget);
