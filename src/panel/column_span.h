#pragma once
// Where the items of a column lie, each of its own height and `spacing` apart, and which of them
// reach into a band of the column: what a lazily built list makes and keeps.
#include <cstddef>
#include <vector>

// Items [first, last).
struct ColumnSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  bool contains(std::size_t index) const { return index >= first && index < last; }
  bool operator==(const ColumnSpan&) const = default;
};

// The top of each item, then the column's length.
std::vector<int> columnTops(const std::vector<int>& heights, int spacing);
// The items that reach into [from, to) of the column `tops` describes; an empty band reaches none.
ColumnSpan itemsWithin(const std::vector<int>& tops, const std::vector<int>& heights, int from, int to);
