/*
 * Converts disk items to and from the stored JSON array. Encoding writes each item as an object
 * whose kind is its number and whose state is a single key named for its case. It gives up on the
 * whole list when any text is not valid UTF-8. Decoding reads each object field by field through
 * readers that each return a reason on failure, and it replaces the caller's list only once every
 * item has decoded. The two hashes combine every field that equality compares.
 */
#include "disk/disk_item.h"

#include "common/hash.h"
#include "common/json.h"
#include "common/utf8.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Reason = std::optional<std::string>;

const char* caseKey(DiskItem::State::Case kind) {
  switch (kind) {
    case DiskItem::State::Case::removable: return "removable";
    case DiskItem::State::Case::uncommitted: return "uncommitted";
    case DiskItem::State::Case::busy: return "busy";
  }
  // Reached only for a value outside the three named cases, which is then written as removable.
  return "removable";
}

json::Value encodeState(const DiskItem::State& state) {
  json::Value inner = json::Value::object();
  // Only busy carries data, so a busy state encodes as {"busy":{"_0":reason}} and an uncommitted
  // one as {"uncommitted":{}}.
  if (state.kind == DiskItem::State::Case::busy) inner["_0"] = state.reason;
  json::Value object = json::Value::object();
  object[caseKey(state.kind)] = std::move(inner);
  return object;
}

json::Value encodeItem(const DiskItem& item) {
  json::Value object = {
      {"id", item.id},
      {"kind", static_cast<int>(item.kind)},
      {"title", item.title},
      {"detail", item.detail},
      {"paths", item.paths},
      {"state", encodeState(item.state)},
  };
  // Absent optional fields are left out rather than written as null; field() treats both alike
  // when reading.
  if (item.note) object["note"] = *item.note;
  if (item.repository) object["repository"] = *item.repository;
  if (item.bytes) object["bytes"] = *item.bytes;
  return object;
}

// Whether every text of the item survives JSON unchanged.
bool isExact(const DiskItem& item) {
  auto valid = [](std::string_view text) { return isValidUtf8(text); };
  // An absent note or repository passes the check; paths are checked one by one.
  return valid(item.id) && valid(item.title) && valid(item.detail) && valid(item.state.reason) &&
         valid(item.note.value_or("")) && valid(item.repository.value_or("")) &&
         std::all_of(item.paths.begin(), item.paths.end(), valid);
}

std::string missing(std::string_view key) { return "Missing or mistyped \"" + std::string(key) + "\"."; }

// Null for a missing key and for a null value alike.
const json::Value* field(const json::Value& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

Reason readString(const json::Value* value, const char* key, std::string& out) {
  if (!value || !value->is_string()) return missing(key);
  out = value->get<std::string>();
  return std::nullopt;
}

Reason readKind(const json::Value* value, DiskItem::Kind& out) {
  if (!value || !value->is_number_integer()) return missing("kind");
  // A huge unsigned value must not wrap into range.
  bool inRange = value->is_number_unsigned() ? value->get<std::uint64_t>() <= 2
                                             : value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= 2;
  if (!inRange) return std::string("Cannot initialize Kind from invalid raw value.");
  // The check above limits the value to 0, 1 or 2, which cast to worktree, scratch and cache.
  out = static_cast<DiskItem::Kind>(value->get<int>());
  return std::nullopt;
}

Reason readBytes(const json::Value* value, std::optional<std::uint64_t>& out) {
  // A missing or null size leaves out unset, which reads as not measured yet.
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    out = value->get<std::uint64_t>();
    return std::nullopt;
  }
  // A non-negative number held as signed is accepted too; negative or fractional sizes fall
  // through to the error.
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    out = static_cast<std::uint64_t>(value->get<std::int64_t>());
    return std::nullopt;
  }
  return missing("bytes");
}

Reason readPaths(const json::Value* value, std::vector<std::string>& out) {
  if (!value || !value->is_array()) return missing("paths");
  for (const json::Value& path : *value) {
    // A single non-string element rejects the paths, and the item with them.
    if (!path.is_string()) return missing("paths");
    out.push_back(path.get<std::string>());
  }
  return std::nullopt;
}

Reason readState(const json::Value* value, DiskItem::State& out) {
  if (!value || !value->is_object()) return missing("state");
  const json::Value* found = nullptr;
  int counted = 0;
  // All three case keys are looked up so that two at once are caught:
  // {"busy":{...},"removable":{}} counts 2 and is refused. Keys that name no case are ignored.
  for (auto kind : {DiskItem::State::Case::removable, DiskItem::State::Case::uncommitted,
                    DiskItem::State::Case::busy}) {
    auto entry = value->find(caseKey(kind));
    if (entry == value->end()) continue;
    ++counted;
    found = &*entry;
    out.kind = kind;
  }
  if (counted != 1) return std::string("Invalid number of keys found, expected one.");
  // The case's value must be an object, even for the cases that carry nothing.
  if (!found->is_object()) return missing(caseKey(out.kind));
  // A busy state needs its reason under "_0" as a string.
  if (out.kind == DiskItem::State::Case::busy) return readString(field(*found, "_0"), "_0", out.reason);
  return std::nullopt;
}

// Unlike readString, a missing or null value is accepted and leaves out absent; only a wrong type
// fails.
Reason readOptionalString(const json::Value* value, const char* key, std::optional<std::string>& out) {
  if (!value) return std::nullopt;
  if (!value->is_string()) return missing(key);
  out = value->get<std::string>();
  return std::nullopt;
}

Reason readItem(const json::Value& object, DiskItem& item) {
  if (!object.is_object()) return std::string("Expected an object for each item.");
  // A braced list is evaluated left to right, so the first failure reported is the first key's.
  for (Reason reason : {readString(field(object, "id"), "id", item.id),
                        readKind(field(object, "kind"), item.kind),
                        readString(field(object, "title"), "title", item.title),
                        readString(field(object, "detail"), "detail", item.detail),
                        readPaths(field(object, "paths"), item.paths),
                        readState(field(object, "state"), item.state),
                        readOptionalString(field(object, "note"), "note", item.note),
                        readOptionalString(field(object, "repository"), "repository", item.repository),
                        readBytes(field(object, "bytes"), item.bytes)}) {
    // Every reader has already run while the list was built, so item may be partly filled here;
    // the caller discards it.
    if (reason) return reason;
  }
  return std::nullopt;
}

}  // namespace

std::optional<json::Value> encodeDiskItems(const std::vector<DiskItem>& items) {
  json::Value array = json::Value::array();
  for (const DiskItem& item : items) {
    if (!isExact(item)) return std::nullopt;
    array.push_back(encodeItem(item));
  }
  return array;
}

std::optional<std::string> encodeDiskItemsText(const std::vector<DiskItem>& items) {
  auto array = encodeDiskItems(items);
  if (!array) return std::nullopt;
  return json::dump(*array);
}

std::optional<std::string> decodeDiskItems(const json::Value& value, std::vector<DiskItem>& items) {
  if (!value.is_array()) return std::string("Expected an array of items.");
  std::vector<DiskItem> decoded;
  decoded.reserve(value.size());
  for (const json::Value& object : value) {
    DiskItem item;
    // The first bad item ends decoding with its reason, and none of the items before it are kept.
    if (Reason reason = readItem(object, item)) return reason;
    decoded.push_back(std::move(item));
  }
  items = std::move(decoded);
  return std::nullopt;
}

std::optional<std::string> decodeDiskItemsText(std::string_view text, std::vector<DiskItem>& items) {
  std::optional<json::Value> value = json::parse(text);
  // Text that does not parse gets its own reason, apart from the shape errors that decodeDiskItems
  // reports.
  if (!value) return std::string("The stored items are not valid JSON.");
  return decodeDiskItems(*value, items);
}

std::size_t std::hash<DiskItem::State>::operator()(const DiskItem::State& state) const noexcept {
  return hashing::of(state.kind, state.reason);
}

std::size_t std::hash<DiskItem>::operator()(const DiskItem& item) const noexcept {
  // Covers each field that the defaulted == compares, so equal items hash equal.
  return hashing::of(item.id, item.kind, item.title, item.detail, item.paths, item.state, item.note,
                     item.repository, item.bytes);
}
