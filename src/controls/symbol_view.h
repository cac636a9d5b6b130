#pragma once
// A symbol on its own, in an ink, centred in a frame (the lock of a busy item or a protected
// pattern, the drive of the Disk tab's summary, the terminal of the empty Sessions tab).
#include <QWidget>

#include "controls/ink.h"
#include "controls/symbols.h"

class SymbolView : public QWidget {
 public:
  // `width` 0 keeps the symbol's own side.
  SymbolView(SymbolSpec symbol, Ink ink, double width = 0, QWidget* parent = nullptr);
  const SymbolSpec& symbol() const { return m_symbol; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SymbolSpec m_symbol;
  Ink m_ink;
};

// The frame a symbol of that size takes, at least `width` wide.
QSize symbolFrame(const SymbolSpec& symbol, double width);
