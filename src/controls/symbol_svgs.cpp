// The symbol set, drawn for this program on a 24 × 24 grid. Each entry is the inside of an SVG
// document whose root strokes in black with round ends at the weight's width and fills nothing;
// shapes filled in black are solid, and white marks cut holes through what lies beneath.
// Kept apart from any moc-processed file: moc misreads raw strings holding "//".
#include "controls/symbol_svgs.h"

#include <array>

namespace {

// The entries must stay sorted by name, because findSymbol in symbols.cpp looks them up with a
// binary search (lower_bound), and an entry out of order could be missed. The array size, 20,
// matches the number of entries. Each body draws in the root's black stroke on the 24 × 24
// viewBox. Elements with fill="#000" stroke="none" become solid shapes, marks drawn with
// stroke="#fff" are later cut out of the mask, and a stroke-width set on an element overrides the
// weight's width for that element only.
constexpr std::array<SymbolSvg, 20> kSymbols{{
    {"arrow.clockwise",
     R"svg(<path d="M18.06 8.5A7 7 0 1 1 12 5"/><path d="M11 1.6L15.2 5L11 8.4Z" fill="#000" stroke="none"/>)svg"},
    {"arrow.down.circle.fill",
     R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M12 6.5V16.5M7.8 12.5L12 16.7L16.2 12.5" stroke="#fff"/>)svg"},
    {"arrow.triangle.branch",
     R"svg(<path d="M7 21V4M4.2 6.8L7 4L9.8 6.8M7 15C7 11 9 9.5 12.5 9.5H18M15.2 6.7L18 9.5L15.2 12.3"/>)svg"},
    {"arrow.up", R"svg(<path d="M12 20.5V4M5.5 10.5L12 4L18.5 10.5"/>)svg"},
    {"arrow.up.right.square",
     R"svg(<rect x="3.5" y="3.5" width="17" height="17" rx="3.5"/><path d="M8.5 15.5L15.5 8.5M10 8.5H15.5V14"/>)svg"},
    {"battery.75",
     R"svg(<rect x="1.8" y="7.2" width="18.2" height="9.6" rx="2.8" stroke-width="1.4"/><rect x="3.7" y="9.1" width="10.8" height="5.8" rx="1.2" fill="#000" stroke="none"/><path d="M21.6 10.4V13.6" stroke-width="1.6"/>)svg"},
    {"checkmark", R"svg(<path d="M4.5 12.8L9.6 18L19.5 5.8"/>)svg"},
    {"checkmark.circle.fill",
     R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M7.4 12.4L10.6 15.6L16.6 8.6" stroke="#fff"/>)svg"},
    {"chevron.right", R"svg(<path d="M9 4.5L16.5 12L9 19.5"/>)svg"},
    {"doc.on.doc",
     R"svg(<rect x="4" y="7.5" width="11" height="14" rx="2"/><path d="M9 4.8V4.5A2 2 0 0 1 11 2.5H18A2 2 0 0 1 20 4.5V14.5A2 2 0 0 1 18 16.5H17.7"/>)svg"},
    {"gearshape",
     R"svg(<path d="M10.08 4.85L10.66 2.49L13.34 2.49L13.92 4.85L15.70 5.59L17.78 4.33L19.67 6.22L18.41 8.30L19.15 10.08L21.51 10.66L21.51 13.34L19.15 13.92L18.41 15.70L19.67 17.78L17.78 19.67L15.70 18.41L13.92 19.15L13.34 21.51L10.66 21.51L10.08 19.15L8.30 18.41L6.22 19.67L4.33 17.78L5.59 15.70L4.85 13.92L2.49 13.34L2.49 10.66L4.85 10.08L5.59 8.30L4.33 6.22L6.22 4.33L8.30 5.59Z"/><circle cx="12" cy="12" r="3.2"/>)svg"},
    {"info.circle",
     R"svg(<circle cx="12" cy="12" r="9.5"/><circle cx="12" cy="7.6" r="1.35" fill="#000" stroke="none"/><path d="M12 11V17"/>)svg"},
    {"internaldrive",
     R"svg(<rect x="2.5" y="6.5" width="19" height="11" rx="3"/><path d="M2.8 13H21.2"/><circle cx="17.5" cy="15.3" r="0.9" fill="#000" stroke="none"/>)svg"},
    {"lock.fill",
     R"svg(<path d="M8 10.5V7.5A4 4 0 0 1 16 7.5V10.5"/><rect x="4.5" y="10" width="15" height="11.5" rx="2.2" fill="#000" stroke="none"/>)svg"},
    {"magnifyingglass",
     R"svg(<circle cx="10.2" cy="10.2" r="6.7"/><path d="M15.2 15.2L20.8 20.8" stroke-width="2.6"/>)svg"},
    {"minus.circle.fill",
     R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M7.5 12H16.5" stroke="#fff"/>)svg"},
    {"moon.zzz",
     R"svg(<path d="M11.2 6.2A7.6 7.6 0 1 0 18.9 16.4A6.3 6.3 0 0 1 11.2 6.2Z"/><path d="M15.5 2.6H20L15.5 7.6H20" stroke-width="1.5"/>)svg"},
    {"terminal",
     R"svg(<rect x="2.5" y="4" width="19" height="16" rx="3"/><path d="M6.5 9L10 12L6.5 15M12 15.5H17"/>)svg"},
    {"wifi",
     R"svg(<path d="M3.5 10.5A12 12 0 0 1 20.5 10.5M6.3 13.6A8 8 0 0 1 17.7 13.6M9.1 16.6A4 4 0 0 1 14.9 16.6"/><circle cx="12" cy="19.6" r="1.5" fill="#000" stroke="none"/>)svg"},
    {"xmark.circle.fill",
     R"svg(<circle cx="12" cy="12" r="10" fill="#000" stroke="none"/><path d="M8.5 8.5L15.5 15.5M15.5 8.5L8.5 15.5" stroke="#fff"/>)svg"},
}};

}  // namespace

// Returns a view over static storage, which stays valid for the whole program and involves no
// copy.
std::span<const SymbolSvg> symbolSvgs() {
  return kSymbols;
}
