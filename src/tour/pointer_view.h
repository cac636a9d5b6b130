#pragma once
// The badge that shows a new user where the program lives: a yellow rounded box reading "tavlin is
// here" under an upward arrow, bobbing gently while it shows. As a window it floats above
// everything, takes no clicks and no focus.
#include <QElapsedTimer>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

class QTimer;

// The pointer window's frame for a status item at `item` (screen coordinates, y downwards), on the
// first of `screens` that meets the item: 150 × 74, centred under the item, 2 points below it.
// Absent when no screen meets the item, when the item's middle lies 40 points or less from its
// screen's left or right edge, or when the pointer would reach below the screen (a tray at the
// bottom has no room under it).
std::optional<QRect> pointerFrame(const QRect& item, const std::vector<QRect>& screens);

// How far the badge hangs below its top position `seconds` after it appeared: it eases between
// 8 points down and 0 and back, 0.7 s each way.
double pointerDrop(double seconds);

class PointerView : public QWidget {
 public:
  static constexpr int kWidth = 150;
  static constexpr int kHeight = 74;

  explicit PointerView(QWidget* parent = nullptr);
  QRectF badge() const;
  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF badgeSize() const;
  void shapeToBadge();

  double m_drop = 8;
  QElapsedTimer m_clock;
  QTimer* m_timer;
};
