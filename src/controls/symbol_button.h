#pragma once
// A borderless button that is only a symbol in an ink (a row's kill mark, a copy button, the
// button that stops protecting a pattern). It takes clicks on its whole frame and dims while
// pressed.
#include <QAbstractButton>

#include "controls/ink.h"
#include "controls/symbols.h"

class SymbolButton : public QAbstractButton {
 public:
  // `width` is the frame the symbol is centred in; 0 for the symbol's own side.
  SymbolButton(SymbolSpec symbol, Ink ink, double width = 0, QWidget* parent = nullptr);

  void setSymbol(const std::string& name);
  void setInk(Ink ink);
  const SymbolSpec& symbol() const { return m_symbol; }
  const Ink& ink() const { return m_ink; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SymbolSpec m_symbol;
  Ink m_ink;
  double m_width;
};
