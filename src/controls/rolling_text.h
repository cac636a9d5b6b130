#pragma once
// A one-line text whose figures roll as they change, counting up: the characters that differ
// slide up and out, then the new ones come up from below, and what follows them moves to its new
// place, opening room before the new figures come and closing it after the old ones went, so the
// two never cross. The unchanged start stays where it is.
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

// The advances of a rolling line's four parts: the unchanged start, the figures that go, the
// figures that come, and the unchanged end.
struct RollWidths {
  double prefix = 0;
  double gone = 0;
  double coming = 0;
  double suffix = 0;
};
// Where one part is drawn: its left edge, its offset from the line (up is negative) and opacity.
struct RollPart {
  double x = 0;
  double y = 0;
  double opacity = 1;
  bool operator==(const RollPart&) const = default;
};
struct RollFrame {
  RollPart prefix, gone, coming, suffix;
  bool operator==(const RollFrame&) const = default;
};
// The line at `progress` (0 to 1) of a roll, on a line `height` tall: in the first half the old
// figures rise out while the end opens to the new width if that is wider; in the second the new
// figures rise in while the end closes to it if that is narrower.
RollFrame rollFrame(const RollWidths& widths, double progress, double height);
