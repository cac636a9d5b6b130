#pragma once
// Text in one font and ink. On one line it is cut short at the end or in the middle
// where it does not fit, and may carry a symbol before it; wrapped, it takes as many lines as its
// width needs, broken between words (inside a word only when the word alone is wider). Text from
// outside is drawn in its shown form (controls/shown_text.h); text() stays exact.
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

#include "controls/ink.h"
#include "controls/symbols.h"

// Where the lines of a text go within a width: one when it does not wrap.
struct TextLines {
  int count = 0;
  double width = 0;   // the widest line
  double height = 0;  // all lines with the extra spacing between them
};

// The height of one line of text in `font`, as a text that does not wrap takes it.
int textLineHeight(const QFont& font);

class TextView : public QWidget {
 public:
  enum class Fit { tail, middle, wrap };

  TextView(const QString& text, QFont font, Ink ink, Fit fit = Fit::tail, QWidget* parent = nullptr);

  QString text() const { return m_text; }
  void setText(const QString& text);
  const Ink& ink() const { return m_ink; }
  std::optional<Hue> hue() const { return m_ink.hue(); }
  void setInk(Ink ink);
  QFont textFont() const { return m_font; }
  void setFont(const QFont& font);  // hides QWidget::setFont: the text's own font
  void setAlignment(Qt::Alignment alignment);
  void setLineSpacing(double extra);  // points between wrapped lines
  void setTracking(double points);    // letter spacing; negative is tighter
  // A symbol before a line of text, in the text's ink.
  void setSymbol(std::optional<SymbolSpec> symbol);
  const std::optional<SymbolSpec>& symbol() const { return m_symbol; }

  TextLines lines(double width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return m_fit == Fit::wrap; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed();
  double symbolWidth() const;
  void paintLine(QPainter& painter);
  void paintWrapped(QPainter& painter);

  QString m_text;
  QString m_shown;
  QFont m_font;
  Ink m_ink;
  Fit m_fit;
  Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
  double m_lineSpacing = 0;
  std::optional<SymbolSpec> m_symbol;
};
