#pragma once
// Path texts of the doll's four shapes on its 24 × 24 design grid (y downwards). The drawn doll
// reads them with svgPath(); the status-item icons embed them in their SVG documents.
#include <string_view>

namespace doll_paths {

// The whole closed doll, drawn as the inner doll.
inline constexpr std::string_view kDoll =
    "M12 2C14.6 2 16.3 4 16.3 6.4C16.3 8 16.1 9.4 15.7 10.4C17.4 11.4 18.5 13.2 18.7 15.2C18.9 17.6 "
    "18.3 20.4 17.2 22L6.8 22C5.7 20.4 5.1 17.6 5.3 15.2C5.5 13.2 6.6 11.4 8.3 10.4C7.9 9.4 7.7 8 7.7 "
    "6.4C7.7 4 9.4 2 12 2Z";
// The outer doll's upper part, down to y 14.6.
inline constexpr std::string_view kTop =
    "M12 2C14.6 2 16.3 4 16.3 6.4C16.3 8 16.1 9.4 15.7 10.4C17.4 11.4 18.5 13.1 18.66 14.6L5.34 "
    "14.6C5.5 13.1 6.6 11.4 8.3 10.4C7.9 9.4 7.7 8 7.7 6.4C7.7 4 9.4 2 12 2Z";
// The outer doll's lower part, from y 15.9 to 22.
inline constexpr std::string_view kBottom =
    "M5.3 15.9L18.7 15.9C18.9 17.9 18.3 20.5 17.2 22L6.8 22C5.7 20.5 5.1 17.9 5.3 15.9Z";
// The strip between them, y 14.6 to 15.9.
inline constexpr std::string_view kBand = "M5.34 14.6L18.66 14.6L18.7 15.9L5.3 15.9Z";

}  // namespace doll_paths
