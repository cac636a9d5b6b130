#pragma once
// The JSON value type, for declarations: only the files that read or write JSON include
// common/json.h and with it the whole library.
#include <nlohmann/json_fwd.hpp>

namespace json {

using Value = nlohmann::json;

}  // namespace json
