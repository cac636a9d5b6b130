#pragma once
// Text of the look, painted in a hue of the widget's own theme (so it follows light and dark): on
// one line, truncated where it does not fit, or wrapped onto as many lines as it needs.
#include <QFont>
#include <QString>
#include <QWidget>

#include "look/theme.h"

class TextView : public QWidget {
 public:
  enum class Fit { tail, middle, wrap };

  TextView(const QString& text, QFont font, Hue hue, Fit fit = Fit::tail, QWidget* parent = nullptr);

  void setText(const QString& text);
  void setHue(Hue hue);
  void setFont(const QFont& font);  // hides QWidget::setFont: the text's own font
  void setAlignment(Qt::Alignment alignment);
  void setTextOpacity(double opacity);
  QString text() const { return m_text; }
  Hue hue() const { return m_hue; }
  QFont textFont() const { return m_font; }
  // Whether all of the text shows at the current width.
  bool fits() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed();

  QString m_text;
  QFont m_font;
  Hue m_hue;
  Fit m_fit;
  Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
  double m_opacity = 1;
};
