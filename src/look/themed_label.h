#pragma once
// One line of text in a colour of the theme, with an optional symbol in front: the colour is
// looked up when drawn, so the label follows a change between light and dark. Too narrow, it
// elides at the end.
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

#include "look/symbols.h"
#include "look/theme.h"

class ThemedLabel : public QWidget {
 public:
  ThemedLabel(QFont font, Hue hue, QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return m_text; }
  void setLook(QFont font, Hue hue);
  Hue hue() const { return m_hue; }
  const QFont& textFont() const { return m_font; }
  void setSymbol(std::optional<SymbolSpec> symbol);
  const std::optional<SymbolSpec>& symbol() const { return m_symbol; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double symbolWidth() const;

  QString m_text;
  QFont m_font;
  Hue m_hue;
  std::optional<SymbolSpec> m_symbol;
};
