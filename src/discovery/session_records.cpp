// Session records: ~/.claude/sessions/<pid>.json, trusted only for the process that wrote them.
#include "discovery/session_records.h"

#include "common/json.h"
#include "common/text.h"
#include "discovery/scanner.h"
#include "platform/files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

// The byte limit passed to readSmallFile for one record: 1 << 20, one MiB.
constexpr std::size_t kRecordCap = 1 << 20;

// The record's object with a text "procStart", absent for anything less.
std::optional<json::Value> readRecord(const std::string& path) {
  auto text = platform::readSmallFile(path, kRecordCap);
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  // A parse failure, any JSON that is not an object, and the empty object "{}" all give absent, so
  // the lookup of "procStart" below only ever runs on an object with members.
  if (!value || !value->is_object() || value->empty()) return std::nullopt;
  auto start = value->find("procStart");
  if (start == value->end() || !start->is_string()) return std::nullopt;
  return value;
}

}  // namespace

namespace records {

// Each pass skips a run of ' ' and copies the next run of other characters, with one space before
// it unless it is the first: "  Mon Mar  4 " gives "Mon Mar 4". Only the space character counts,
// so tabs are kept as they are.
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

std::string startDate(std::uint64_t startTicks, const platform::ProcessClock& clock) {
  using namespace std::chrono;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A tick rate of zero is raised to 1 so the division cannot trap. Integer division drops part
  // seconds: 12345 ticks at 100 per second gives bootTime plus 123 seconds.
  const std::int64_t perSecond = std::max<std::int64_t>(clock.ticksPerSecond, 1);
  const sys_seconds when{seconds(clock.bootTime + static_cast<std::int64_t>(startTicks / perSecond))};
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss time{when - day};
  // Pads single digits only: a day of 4 gives " 4" and a minute of 5 gives "05", while 12 stays
  // "12".
  const auto padded = [](std::int64_t value, char fill) {
    std::string digits = decimal(value);
    return digits.size() < 2 ? std::string(1, fill) + digits : digits;
  };
  // c_encoding counts Sunday as 0, the order of kDays, and months run from 1, hence the minus one.
  return std::string(kDays[weekday(day).c_encoding()]) + " " + kMonths[static_cast<unsigned>(date.month()) - 1] +
         " " + padded(static_cast<unsigned>(date.day()), ' ') + " " + padded(time.hours().count(), '0') + ":" +
         padded(time.minutes().count(), '0') + ":" + padded(time.seconds().count(), '0') + " " +
         decimal(static_cast<int>(date.year()));
}

std::map<std::int32_t, json::Value> matching(const std::map<std::int32_t, std::uint64_t>& starts,
                                             const platform::ProcessClock& clock, const std::string& home) {
  std::map<std::int32_t, json::Value> result;
  // Without a home folder no record paths can be built, so no pid matches.
  if (home.empty()) return result;
  for (const auto& [pid, ticks] : starts) {
    auto record = readRecord(home + "/.claude/sessions/" + decimal(pid) + ".json");
    if (!record) continue;
    // Both sides are collapsed, so ps's padded day and any extra spaces in the record still
    // compare equal. A pid whose record holds neither the raw tick count nor the lstart form of
    // this start is left out.
    const std::string claimed = collapseSpaces((*record)["procStart"].get<std::string>());
    if (claimed == decimal(ticks) || claimed == collapseSpaces(startDate(ticks, clock)))
      result.emplace(pid, std::move(*record));
  }
  return result;
}

}  // namespace records

namespace Scanner {

std::map<std::int32_t, json::Value> records(const std::vector<std::int32_t>& pids,
                                            const Services& services) {
  std::map<std::int32_t, std::uint64_t> starts;
  if (pids.empty() || services.home.empty()) return {};
  for (std::int32_t pid : pids)
    if (auto ticks = services.processes.startTicks(pid)) starts.emplace(pid, *ticks);
  return records::matching(starts, services.processes.clock(), services.home);
}

// A JSON number is taken as it is. A string is parsed, and a result that is not finite gives
// absent, as do null and every other JSON type.
std::optional<double> milliseconds(const json::Value* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return std::nullopt;
  const std::optional<double> number = readNumber<double>(value->get_ref<const std::string&>());
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace Scanner
