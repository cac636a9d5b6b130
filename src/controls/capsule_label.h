#pragma once
// A word on a capsule, the look of pill buttons, the tour's buttons and pills and port tags: the
// text centred on one line, set in by `insets` on each side, the whole faded as one layer.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

struct CapsuleLabel {
  QColor text, fill;
  double opacity = 1;
};

// The capsule that fits the text: its advance and line height plus the insets on both sides.
QSize capsuleLabelSize(const QString& text, const QFont& font, QSizeF insets);
void paintCapsuleLabel(QPainter& painter, const QRectF& bounds, const QString& text, const QFont& font,
                       const CapsuleLabel& look);
// Whether a point of a widget of `rect` lies on its capsule (the corners outside do not count).
bool onCapsule(const QRect& rect, const QPoint& pos);
