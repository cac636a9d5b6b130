#pragma once
// The small path-text reader the doll's shapes are written in: absolute M, L, C and Z, numbers
// separated by spaces or commas. It never fails: whatever it cannot read it leaves out.
#include <QPainterPath>
#include <string_view>

QPainterPath svgPath(std::string_view text);  // UTF-8
