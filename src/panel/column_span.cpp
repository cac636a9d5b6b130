/*
 * Lays a column out from its item heights, then finds by binary search over those tops which items
 * reach into a visible band.
 */
#include "panel/column_span.h"

#include <algorithm>

// Example: heights {20, 30} with spacing 4 give tops {0, 24} and then a length of 54, since the
// spacing after the last item is taken back; no items give just {0}.
std::vector<int> columnTops(const std::vector<int>& heights, int spacing) {
  std::vector<int> tops;
  tops.reserve(heights.size() + 1);
  int y = 0;
  for (const int height : heights) {
    tops.push_back(y);
    y += height + spacing;
  }
  tops.push_back(heights.empty() ? 0 : y - spacing);
  return tops;
}

ColumnSpan itemsWithin(const std::vector<int>& tops, const std::vector<int>& heights, int from, int to) {
  const std::size_t count = heights.size();
  if (from >= to || count == 0) return {};
  // Bottoms rise as the tops do: the first item that reaches below `from` is found by halving.
  std::size_t low = 0, high = count;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (tops[middle] + heights[middle] <= from) low = middle + 1;
    else high = middle;
  }
  const auto end = tops.begin() + static_cast<std::ptrdiff_t>(count);
  const auto last = static_cast<std::size_t>(std::lower_bound(tops.begin(), end, to) - tops.begin());
  return {low, std::max(low, last)};
}
