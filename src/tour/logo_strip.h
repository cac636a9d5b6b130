#pragma once
// The logo strip: six dolls in a row, from closed to open, on a warm light background.
#include <QColor>
#include <QImage>
#include <array>

namespace logo_strip {

inline constexpr std::array<double, 6> kOpenness{0, 0.05, 0.12, 0.25, 0.6, 1.0};
inline constexpr int kDollSide = 200;
inline constexpr int kGap = 12;
inline constexpr int kWidth = 6 * kDollSide + 5 * kGap + 2 * kGap;  // 1,284
inline constexpr int kHeight = kDollSide + 2 * kGap;                // 224

QColor background();
// One pixel per point; drawn without an application object.
QImage render();

}  // namespace logo_strip
