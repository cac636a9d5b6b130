#pragma once
// A vertical scroll area without a frame, over the panel's own background, holding one column of
// cards or sections, top-aligned: the scroll indicator is a thin rounded bar that shows when the
// column is taller than the area.
#include <QScrollArea>

class QVBoxLayout;

class ScrollColumn : public QScrollArea {
 public:
  // The column is set in by `insetX` left and right and `insetBottom` below; items are `spacing` apart.
  ScrollColumn(int insetX, int insetBottom, int spacing, QWidget* parent = nullptr);

  // The column ends in a stretch that keeps its items at the top.
  QVBoxLayout* column() const { return m_column; }
  // Puts `item` at the end of the column, above that stretch.
  void append(QWidget* item, Qt::Alignment alignment = {});
  QWidget* content() const { return widget(); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QVBoxLayout* m_column;
};

// The look of the panel's scroll areas: no frame, vertical only, over the panel's own background,
// no stop of its own for Tab, and the thin rounded scroll bar.
void setUpScrollArea(QScrollArea& area);
// That scroll bar's look, in the area's palette: again after the palette changes.
void styleScrollBar(QAbstractScrollArea& area);

// Fills `page` with a scroll column, edge to edge, and returns it.
ScrollColumn* scrollingPage(QWidget& page, int insetX, int insetBottom, int spacing);
