#pragma once
// How cards, rows and pages come and go when the store's lists change, over the store's list
// animation: they fade in, and fade (and fold) away before they are deleted; a card also scales
// from 0.96 about its centre as it comes and to it as it goes, an empty page from and to 0.92.
// Unanimated changes (and every change while animation is off) take effect at once.
class QWidget;

// Every change of the store's lists eases in and out over this long.
inline constexpr double kListAnimationSeconds = 0.6;

inline constexpr double kRowScale = 1;  // a row only fades
inline constexpr double kCardScale = 0.96;
inline constexpr double kPageScale = 0.92;

void fadeIn(QWidget* widget, bool animated, double fromScale = kRowScale);
// How a leaving widget gives up its room: a card or a row folds away in its column; a page that
// shares its place with the one coming in keeps its size while it fades.
enum class Leaving { folds, inPlace };
// The widget is taken out of its owner's bookkeeping already; it is deleted at the end.
void fadeOutAndDelete(QWidget* widget, bool animated, Leaving leaving = Leaving::folds, double toScale = kRowScale);
// A widget that stays for later: it fades in its place, then hides. fadeIn() brings it back.
void fadeOutAndHide(QWidget* widget, bool animated, double toScale = kRowScale);
// A box whose contents come and go by transitions of their own (a fade of the box would hold
// theirs): it stays as it is while they leave, then hides. fadeIn() with no animation keeps it.
void hideWhenEmptied(QWidget* widget, bool animated);
// A block that opens under its line, or closes: it fades in as it grows to its height or fades out
// as it shrinks away (then hides), over `seconds` on the ease-out curve.
void unfold(QWidget* widget, bool open, bool animated, double seconds);
