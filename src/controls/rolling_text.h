#pragma once
// A one-line text whose figures roll as they change, counting up: the characters that differ
// slide up and out while the new ones come up from below, and what follows them moves to its new
// place. The unchanged start stays where it is.
#include "controls/animation.h"
#include "controls/text_view.h"

class RollingText : public TextView {
 public:
  RollingText(QFont font, Ink ink, QWidget* parent = nullptr);

  // Shows `text`; when animated, rolls to it from the text shown until now over `seconds`.
  void rollTo(const QString& text, bool animated, double seconds);
  bool rolling() const { return m_roll.running(); }
  double progress() const { return m_progress; }  // 0 at the start of a roll, 1 at rest

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_from;
  double m_progress = 1;
  ValueAnimator m_roll;
};

// Where the two texts differ: the length of their common start and of their common end.
struct TextChange {
  int prefix = 0;
  int suffix = 0;
  bool operator==(const TextChange&) const = default;
};
TextChange textChange(const QString& from, const QString& to);
