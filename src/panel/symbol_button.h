#pragma once
// A borderless button that is only a symbol in a hue (a row's kill mark, a copy button). It takes
// clicks on its whole rectangle and dims while pressed.
#include <QAbstractButton>

#include "look/symbols.h"
#include "look/theme.h"

class SymbolButton : public QAbstractButton {
 public:
  // `width` is the frame the symbol is centred in; 0 for the symbol's own side.
  SymbolButton(SymbolSpec symbol, Hue hue, double width = 0, QWidget* parent = nullptr);

  void setSymbol(const std::string& name);
  void setHue(Hue hue);
  const SymbolSpec& symbol() const { return m_symbol; }
  Hue hue() const { return m_hue; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SymbolSpec m_symbol;
  Hue m_hue;
  double m_width;
};
