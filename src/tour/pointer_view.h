#pragma once
// The badge that shows a new user where the program lives: a yellow rounded box reading "tavlin is
// here" under an arrow pointing up at the item (over an arrow pointing down, for an item below
// it), bobbing gently while it shows. As a window it floats above everything, takes no clicks and
// no focus.
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

class QVariantAnimation;

struct PointerFrame {
  QRect frame;         // the pointer window, screen coordinates
  bool above = false;  // over the item, its arrow down: a tray in the lower half of its screen
  bool operator==(const PointerFrame&) const = default;
};

// The pointer window for a status item at `item` (screen coordinates, y downwards), on the first
// of `screens` that meets the item: 150 × 74, centred on the item 2 points under it (over it for a
// tray at the bottom), moved along the edge as far as it takes to stay whole on that screen.
// Absent when no screen meets the item.
std::optional<PointerFrame> pointerFrame(const QRect& item, const std::vector<QRect>& screens);

struct BadgeLayout {
  QRectF box;
  double arrow = 0;  // the arrow's middle, across
  bool operator==(const BadgeLayout&) const = default;
};

// The badge of `size` in the pointer window of `window`: centred on `aim` (the item's middle,
// from the window's left) as far as the window allows, its arrow at `aim` as far as the badge's
// rounded corners allow; at the window's top edge, next to the item, or at its bottom edge when
// the item is below the window (`above`).
BadgeLayout badgeLayout(QSizeF window, QSizeF size, double aim, bool above);

// How far the badge hangs below its top position `seconds` after it appeared: it eases between
// 8 points down and 0 and back, 0.7 s each way.
double pointerDrop(double seconds);
// Where the pointer goes for a drop: away from the item, down, or up when `above`.
QPoint bobOffset(double drop, bool above);

class PointerView : public QWidget {
 public:
  static constexpr int kWidth = 150;
  static constexpr int kHeight = 74;

  explicit PointerView(QWidget* parent = nullptr);
  // Where the item is: `x` from the window's left, and whether it is below the window.
  void aim(double x, bool above);
  // Where the pointer is while the badge is up; it bobs away from there.
  void hangAt(QPoint topLeft);
  QRectF badge() const;
  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF badgeSize() const;
  void shapeToBadge();
  void bob(double drop);

  double m_aim = kWidth / 2.0;
  bool m_above = false;
  QPoint m_rest;
  QVariantAnimation* m_bob;
};
