#pragma once
// The one way the program reads and writes JSON. Integers stay exact 64-bit values; a parse of
// outside text never throws and refuses documents nested deeper than kMaxDepth.
#include "common/json_fwd.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace json {

inline constexpr int kMaxDepth = 64;

// Absent when the text is not one well-formed JSON document or nests too deep.
std::optional<Value> parse(std::string_view text);

// Compact UTF-8 text; invalid UTF-8 in strings is replaced, never thrown on.
std::string dump(const Value& value);

}  // namespace json
