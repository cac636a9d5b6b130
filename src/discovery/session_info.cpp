// Project names and titles of sessions, from Claude Code's transcripts.
#include "discovery/session_info.h"

#include "common/json.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/bounded_probe.h"
#include "platform/files.h"
#include "platform/user.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr std::streamoff kTitleWindow = 2 * 1024 * 1024;

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The last 2 MiB of a regular file, repaired as UTF-8; absent when it cannot be read.
std::optional<std::string> tail(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  file.seekg(0, std::ios::end);
  std::streamoff length = file ? static_cast<std::streamoff>(file.tellg()) : 0;
  if (length < 0) length = 0;
  file.clear();
  file.seekg(length > kTitleWindow ? length - kTitleWindow : 0, std::ios::beg);
  file.clear();
  std::string bytes(static_cast<std::size_t>(std::min(length, kTitleWindow)), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return repairUtf8(bytes);
}

std::optional<std::string> titleOfLine(std::string_view line) {
  if (line.find("\"ai-title\"") == std::string_view::npos) return std::nullopt;
  auto value = json::parse(line);
  if (!value || !value->is_object() || value->empty()) return std::nullopt;
  auto title = value->find("aiTitle");
  if (title == value->end() || !title->is_string() || title->get_ref<const std::string&>().empty())
    return std::nullopt;
  return title->get<std::string>();
}

}  // namespace

namespace SessionInfo {

std::string folderName(std::string_view path) {
  std::string name;
  name.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    std::size_t end = characterEnd(path, at);
    bool keep = end == at + 1 && isAsciiAlphanumeric(path[at]);
    name += keep ? path[at] : '-';
    at = end;
  }
  return name;
}

std::string projectName(std::string_view folder, std::string_view home) {
  std::string homeName = folderName(home);
  if (folder.starts_with(homeName)) folder.remove_prefix(homeName.size());
  const std::string_view name = trimmed(folder, "-");
  return name.empty() ? "~" : std::string(name);
}

std::string projectName(std::string_view folder) { return projectName(folder, platform::homeFolder()); }

bool namesFile(std::string_view sessionID) {
  return sessionID != "." && sessionID != ".." &&
         sessionID.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<std::string> title(const std::string& transcript) {
  auto text = tail(transcript);
  if (!text) return std::nullopt;
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t start = rest.rfind('\n');
    std::string_view line = start == std::string_view::npos ? rest : rest.substr(start + 1);
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
    if (auto found = titleOfLine(line)) return found;
  }
  return std::nullopt;
}

Info read(std::string_view home, const std::string& sessionID) {
  if (home.empty() || !namesFile(sessionID)) return {};
  const std::string projects = std::string(home) + "/.claude/projects";
  std::error_code error;
  std::filesystem::directory_iterator entries(projects, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::string folder = entries->path().filename().string();
    std::string transcript = projects + "/" + folder + "/" + sessionID + ".jsonl";
    if (platform::exists(transcript)) return {projectName(folder, home), title(transcript)};
  }
  return {};
}

Cache::Cache(std::string home) : m_home(std::move(home)) {}

Info Cache::lookup(const std::string& sessionID) {
  std::lock_guard guard(m_lock);
  if (auto cached = m_entries.find(sessionID); cached != m_entries.end()) return cached->second;
  // Transcripts may lie on a mount that stopped answering: without an answer in time the session
  // stays unknown for now, and unknown sessions are looked up again next time.
  Info info = platform::boundedProbe("session " + m_home + "\n" + sessionID,
                                     [home = m_home, sessionID] { return read(home, sessionID); })
                  .value_or(Info{});
  if (info.project != kUnknownProject) m_entries.emplace(sessionID, info);
  return info;
}

Info lookup(const std::string& sessionID) {
  // Made on first use and never destroyed: lookups may still run on other threads at exit.
  static Cache* const shared = new Cache(platform::homeFolder());
  return shared->lookup(sessionID);
}

}  // namespace SessionInfo
