#pragma once
// A run of text in one font and colour, on one line or wrapped onto as many lines as its width
// needs, never cut short. The colour is either fixed (the tour draws on its own dark page) or a
// hue of the look, taken from the widget's palette when drawn, so it follows light and dark.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <variant>

#include "look/theme.h"

struct Ink {
  std::variant<Hue, QColor> value;
  Ink(Hue hue) : value(hue) {}             // NOLINT: an ink is made from either
  Ink(QColor color) : value(color) {}      // NOLINT
  QColor resolve(const QWidget& widget) const;
};

// Where the lines of a text go within a width: one when it does not wrap.
struct TextLines {
  int count = 0;
  double width = 0;   // the widest line
  double height = 0;  // all lines with the extra spacing between them
};

class TextBlock : public QWidget {
 public:
  TextBlock(QString text, QFont font, Ink ink, QWidget* parent = nullptr);

  QString text() const { return m_text; }
  void setText(const QString& text);
  void setInk(Ink ink);
  void setWraps(bool wraps);
  void setAlignment(Qt::Alignment alignment);  // of the lines within the width
  void setLineSpacing(double extra);           // points between lines
  // Letter spacing in points; negative is tighter.
  void setTracking(double points);

  TextLines lines(double width) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return m_wraps; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed();

  QString m_text;
  QFont m_font;
  Ink m_ink;
  bool m_wraps = false;
  Qt::Alignment m_alignment = Qt::AlignLeft;
  double m_lineSpacing = 0;
};
