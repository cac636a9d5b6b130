#pragma once
// The card look of cards, sections and setting groups: a rounded rectangle (radius 10, continuous
// corners) filled with the primary colour at 0.05 and edged inside with a 1-point line at 0.08.
#include <QPainterPath>
#include <QWidget>

#include "controls/theme.h"

class QPainter;

inline constexpr double kCardRadius = 10;

QPainterPath cardShape(const QRectF& rect);
void paintCard(QPainter& painter, const QRectF& rect, const Theme& theme);

// A container wearing the card look. One that holds rows clips them to its shape: rows call
// clipToCard() before painting a highlight, so it ends at the rounded corners.
class CardFrame : public QWidget {
 public:
  explicit CardFrame(bool clipsContent = false, QWidget* parent = nullptr);
  bool clipsContent() const { return m_clipsContent; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_clipsContent;
};

// Narrows the painter's clip, for `widget`, to the shape of the nearest enclosing card that clips
// its content; leaves it alone when there is none.
void clipToCard(QPainter& painter, const QWidget& widget);
