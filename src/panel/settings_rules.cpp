/*
 * Rules for the Settings tab kept apart from its widgets: looking up an interval among the fixed
 * choices, trimming a typed pattern, and working out the list to store when a pattern is added or
 * removed.
 */
#include "panel/settings_rules.h"

#include <algorithm>

namespace {

bool horizontalSpace(QChar c) {
  // Tabs and Unicode space separators count; line breaks are not in Separator_Space, so they stay.
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

}  // namespace

std::optional<std::size_t> intervalChoice(std::int64_t seconds) {
  for (std::size_t i = 0; i < kIntervalChoices.size(); ++i)
    if (kIntervalChoices[i].seconds == seconds) return i;
  return std::nullopt;
}

QString trimmedPattern(const QString& typed) {
  qsizetype start = 0;
  qsizetype end = typed.size();
  while (start < end && horizontalSpace(typed[start])) ++start;
  while (end > start && horizontalSpace(typed[end - 1])) --end;
  return typed.mid(start, end - start);
}

PatternAdd addPattern(const std::vector<std::string>& patterns, const QString& typed) {
  const QString trimmed = trimmedPattern(typed);
  // A blank entry returns the default: no list to store and clearsField false, so the typed text
  // stays.
  if (trimmed.isEmpty()) return {};
  const std::string pattern = trimmed.toStdString();
  PatternAdd add;
  add.clearsField = true;
  // Exact, case-sensitive match; on a duplicate, patterns stays absent while clearsField remains
  // true.
  if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) {
    add.patterns = patterns;
    add.patterns->push_back(pattern);
  }
  return add;
}

std::vector<std::string> withoutPattern(std::vector<std::string> patterns, const std::string& pattern) {
  std::erase(patterns, pattern);
  return patterns;
}
