#pragma once
// Text from outside (commands, titles, paths, branch and worktree names) as the panel shows it:
// what the user reads is what the text holds. A direction control would reorder the characters
// around it unseen and a character of no width would make two texts look alike, so each shows as a
// visible mark, as do the line and paragraph separators; on one line, a line break shows as a space;
// and a tooltip is never read as markup. Copies always take the exact text, never these forms.
#include <QString>

class QWidget;

// Every direction control, line or paragraph separator and character of no width written out as
// a mark such as "<U+202E>" (common/utf8.h says which).
QString withVisibleControls(const QString& text);
// The same, on one line: each line break (a CR LF pair counting once) becomes a space.
QString asOneLine(const QString& text);
// A tooltip that shows `text` as it stands, its direction controls visible; empty for none.
QString plainToolTip(const QString& text);
// The one way the panel, the tour and the tray set a tooltip.
void setPlainToolTip(QWidget& widget, const QString& text);
