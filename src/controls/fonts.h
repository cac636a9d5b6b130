#pragma once
// The program's fonts: the desktop's default font (DejaVu Sans on CI) or its fixed font, at a size
// in points. Our points are device-independent pixels, as the rest of the layout, so a 13-point
// label is 13 pixels high at scale 1 whatever the font's own point convention.
#include <QFont>

enum class Weight { Light, Regular, Medium, Semibold, Bold };
// There is no rounded design on the desktop: rounded falls back to the default one.
enum class Design { Default, Rounded, Monospaced };

QFont systemFont(double points, Weight weight = Weight::Regular, Design design = Design::Default);
