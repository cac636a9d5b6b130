#pragma once
// A symbol image as a widget, and as a borderless button (a symbol that dims while pressed).
#include <QAbstractButton>
#include <QWidget>

#include "look/symbols.h"
#include "tour/text_block.h"

class SymbolView : public QWidget {
 public:
  SymbolView(SymbolSpec symbol, Ink ink, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SymbolSpec m_symbol;
  Ink m_ink;
};

class SymbolButton : public QAbstractButton {
 public:
  SymbolButton(SymbolSpec symbol, Ink ink, const QString& tooltip, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SymbolSpec m_symbol;
  Ink m_ink;
};
