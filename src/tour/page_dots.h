#pragma once
// The tour's page dots: five capsules, the shown page's long and yellow, the others small and
// faint. A change of page draws out the new dot and shrinks the old one over 0.25 s.
#include <QColor>
#include <QRectF>
#include <QWidget>
#include <array>

#include "controls/animation.h"
#include "tour/welcome_texts.h"

// The dots for a page change `progress` (0 to 1) of the way from page `from` to page `to`.
struct DotShape {
  QRectF rect;
  QColor fill;
};
std::array<DotShape, kTourPages> pageDots(int from, int to, double progress);

class PageDots : public QWidget {
 public:
  explicit PageDots(int page, QWidget* parent = nullptr);
  void setPage(int page);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_from;
  int m_to;
  double m_progress = 1;
  ValueAnimator m_animator;
};
