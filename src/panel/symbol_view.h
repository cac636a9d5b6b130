#pragma once
// A symbol on its own, in a hue, centred in a frame (the lock of a busy item, the drive of the
// Disk tab's summary, the terminal of the empty Sessions tab).
#include <QWidget>

#include "look/symbols.h"
#include "look/theme.h"

class SymbolView : public QWidget {
 public:
  // `width` 0 keeps the symbol's own side.
  SymbolView(SymbolSpec symbol, Hue hue, double width = 0, QWidget* parent = nullptr);
  const SymbolSpec& symbol() const { return m_symbol; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SymbolSpec m_symbol;
  Hue m_hue;
};
