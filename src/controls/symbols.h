#pragma once
// Symbol images by name ("gearshape", "lock.fill", ...), tinted when drawn. A symbol at a font
// size of n points fills a square a little larger than n, as a glyph of that size would.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <string>
#include <string_view>

#include "controls/fonts.h"

class QPainter;

struct SymbolSpec {
  std::string name;
  double points = 13;
  Weight weight = Weight::Regular;
};

// Side of the square a symbol of the given font size takes, in points.
double symbolSide(double points);
bool hasSymbol(std::string_view name);

// The symbol's alpha mask at `pixels` × `pixels`, made once per name, weight and size and kept.
// Transparent for an unknown name. Works without an application object.
QImage symbolMask(std::string_view name, Weight weight, int pixels);
// An alpha mask painted in one colour: what a template image or a tinted symbol shows.
QImage tinted(const QImage& mask, const QColor& color);

// Draws the symbol centred on `centre`, at the painter's device resolution.
void drawSymbol(QPainter& painter, QPointF centre, const SymbolSpec& symbol, const QColor& tint);
