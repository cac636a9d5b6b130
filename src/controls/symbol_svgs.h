#pragma once
// The drawings of the symbol set (see symbol_svgs.cpp), looked up by name.
#include <span>
#include <string_view>

struct SymbolSvg {
  std::string_view name;
  std::string_view body;  // the SVG elements inside the root
};

// All symbols, sorted by name.
std::span<const SymbolSvg> symbolSvgs();
