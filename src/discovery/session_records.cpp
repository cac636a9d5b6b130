// Session records: ~/.claude/sessions/<pid>.json, trusted only for the process that wrote them.
#include "discovery/session_records.h"

#include "discovery/scan_tables.h"
#include "platform/files.h"

#include <cmath>
#include <string>

namespace {

constexpr std::size_t kRecordCap = 1 << 20;

// The record's object with a text "procStart", absent for anything less.
std::optional<json::Value> readRecord(const std::string& path) {
  auto text = platform::readSmallFile(path, kRecordCap);
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value || !value->is_object() || value->empty()) return std::nullopt;
  auto start = value->find("procStart");
  if (start == value->end() || !start->is_string()) return std::nullopt;
  return value;
}

}  // namespace

namespace records {

std::string collapseSpaces(std::string_view text) {
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = std::min(text.find(' ', start), text.size());
    if (!result.empty()) result += ' ';
    result.append(text.substr(start, end - start));
    at = end;
  }
  return result;
}

std::map<std::int32_t, std::string> startTimes(std::string_view output) {
  std::map<std::int32_t, std::string> result;
  for (std::string_view line : scanning::lines(output)) {
    auto columns = Scanner::fields(line, 2);
    if (!columns) continue;
    if (auto pid = Scanner::processID((*columns)[0])) result[*pid] = collapseSpaces((*columns)[1]);
  }
  return result;
}

}  // namespace records

namespace Scanner {

std::map<std::int32_t, json::Value> records(const std::vector<std::int32_t>& pids,
                                            const Services& services) {
  std::map<std::int32_t, json::Value> result;
  if (pids.empty() || services.home.empty()) return result;
  std::string output = services.run(services.ps, {"-p", scanning::joinedPids(pids), "-o", "pid=,lstart="},
                                    {{"TZ", "UTC"}, {"LC_ALL", "C"}});
  std::map<std::int32_t, std::string> started = records::startTimes(output);
  for (std::int32_t pid : pids) {
    auto record = readRecord(services.home + "/.claude/sessions/" + decimal(pid) + ".json");
    if (!record) continue;
    std::string claimed = records::collapseSpaces((*record)["procStart"].get<std::string>());
    auto printed = started.find(pid);
    bool matches = printed != started.end() && printed->second == claimed;
    if (!matches && services.startTicks) {
      auto ticks = services.startTicks(pid);
      matches = ticks && decimal(*ticks) == claimed;
    }
    if (matches) result.emplace(pid, std::move(*record));
  }
  return result;
}

std::map<std::int32_t, json::Value> records(const std::vector<std::int32_t>& pids) {
  return records(pids, realServices());
}

std::optional<double> milliseconds(const json::Value* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return std::nullopt;
  const std::optional<double> number = readNumber<double>(value->get_ref<const std::string&>());
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace Scanner
