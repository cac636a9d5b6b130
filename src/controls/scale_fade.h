#pragma once
// Draws a widget and its children scaled about their centre and faded, as a whole: the look of a
// card or a page while it comes or goes. A widget that folds away as it goes is drawn as it last
// looked, at its full size, while the room it leaves closes under it.
#include <QGraphicsEffect>
#include <QPixmap>

class QWidget;

class ScaleFade : public QGraphicsEffect {
 public:
  explicit ScaleFade(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

  double scale() const { return m_scale; }
  double opacity() const { return m_opacity; }
  void set(double scale, double opacity);
  // From now on draws `widget` as it looks now instead of its children as they are laid out.
  void freeze(QWidget& widget);

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  double m_scale = 1;
  double m_opacity = 1;
  QPixmap m_frozen;
  QSizeF m_frozenSize;
};
