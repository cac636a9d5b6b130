#pragma once
// The order Tab walks a window's controls in: the order they are read, top to bottom and, on one
// line, left to right, section by section (a control inside a section comes before the section
// below it, however tall the section's scrolled content is). Qt's own order is the order the
// widgets were made in, which rows that come and go on a refresh soon scramble.
#include <QWidget>
#include <initializer_list>
#include <vector>

// The controls below `root` that Tab stops at now (shown, enabled, taking the focus by Tab), in
// reading order.
std::vector<QWidget*> readingOrder(const QWidget& root);

// Moves the focus from the focus widget to the next (or previous) control below `root` in reading
// order, round at the ends, as by Tab, and scrolls it into view. The focus widget may be one that
// is just being hidden: the walk goes on from where it stood. Backward is forward reversed, the
// controls that show only while the keyboard is beside them included. False when no control
// takes it.
bool focusNextInReadingOrder(const QWidget& root, bool next);

// Shows and hides controls that take each other's place (a question's buttons and the button that
// asked it). The coming ones show first, and a going one that has the focus hands it to `heir`,
// as by Tab, so the keyboard stays where it was: Qt would hand it to whatever follows.
struct ShownControl {
  QWidget* control = nullptr;
  bool shown = false;
};
void showInPlace(std::initializer_list<ShownControl> controls, QWidget* heir);
