// Project names and titles of sessions, from Claude Code's transcripts.
#include "discovery/session_info.h"

#include "common/json.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/bounded_probe.h"
#include "platform/files.h"
#include "platform/user.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// A title is looked for only within the last 2 MiB of a transcript.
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
  // A failed tellg gives -1, which is clamped to 0, so an unmeasurable file reads as empty.
  std::streamoff length = file ? static_cast<std::streamoff>(file.tellg()) : 0;
  if (length < 0) length = 0;
  // Clears the stream state so that the seek below still works after a failed end seek.
  file.clear();
  // A 5 MiB file is read from 3 MiB onward; a 1 KiB file is read from the start.
  file.seekg(length > kTitleWindow ? length - kTitleWindow : 0, std::ios::beg);
  file.clear();
  std::string bytes(static_cast<std::size_t>(std::min(length, kTitleWindow)), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return std::nullopt;
  // Shrinks the buffer to the bytes actually read, in case the file got shorter meanwhile.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  // The window may start inside a multi-byte character.
  return repairUtf8(bytes);
}

std::optional<std::string> titleOfLine(std::string_view line) {
  // A plain substring test skips the JSON parse for lines that cannot hold a title.
  if (line.find("\"ai-title\"") == std::string_view::npos) return std::nullopt;
  auto value = json::parse(line);
  // Only a non-empty object with a non-empty string aiTitle yields a title.
  if (!value || !value->is_object() || value->empty()) return std::nullopt;
  auto title = value->find("aiTitle");
  if (title == value->end() || !title->is_string() || title->get_ref<const std::string&>().empty())
    return std::nullopt;
  return title->get<std::string>();
}

// The entries of the projects folder in listing order, and a stamp that changes when a
// transcript is added to or removed from any of them (the folders' modification times). The stamp
// is empty when the folder cannot be read, or changed too lately for a coarse clock to tell the
// next change apart.
struct Projects {
  std::vector<std::string> folders;
  std::string stamp;
};

constexpr auto kSettled = std::chrono::seconds(2);

std::string stampPart(const std::string& path, std::string_view name, bool& settled) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return {};
  // A write within the last two seconds makes the stamp unsettled, which empties it so that the
  // next lookup searches again.
  if (written > std::filesystem::file_time_type::clock::now() - kSettled) settled = false;
  std::string part(name);
  // Each part is a name, a NUL, the write time and a newline; the projects folder's own part has
  // an empty name.
  part += '\0';
  part += std::to_string(written.time_since_epoch().count());
  part += '\n';
  return part;
}

Projects listProjects(const std::string& projects) {
  Projects found;
  std::error_code error;
  std::filesystem::directory_iterator entries(projects, error);
  if (error) {
    // A missing folder gets a fixed stamp, so repeated lookups without it count as unchanged; any
    // other error leaves the stamp empty, which always counts as changed.
    if (error == std::errc::no_such_file_or_directory) found.stamp = "absent";
    return found;
  }
  bool settled = true;
  std::string stamp = stampPart(projects, "", settled);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::string folder = entries->path().filename().string();
    stamp += stampPart(projects + "/" + folder, folder, settled);
    found.folders.push_back(std::move(folder));
  }
  // An error while iterating also leaves the stamp empty.
  if (!error && settled) found.stamp = std::move(stamp);
  return found;
}

// The first folder in listing order that holds <sessionID>.jsonl gives the project and title; with
// none, a default Info is returned.
SessionInfo::Info find(std::string_view home, const std::string& projects, const std::vector<std::string>& folders,
                       const std::string& sessionID) {
  for (const std::string& folder : folders) {
    std::string transcript = projects + "/" + folder + "/" + sessionID + ".jsonl";
    if (platform::exists(transcript)) return {SessionInfo::projectName(folder, home), SessionInfo::title(transcript)};
  }
  return {};
}

// What one probe found: the sessions it looked up, and the stamp of the projects folder then.
struct Search {
  std::string stamp;
  SessionInfo::Infos infos;
};

// The unknown sessions, and those missed before unless the projects folder is as it was then.
Search search(const std::string& home, const std::string& stamp, const std::vector<std::string>& unknown,
              const std::vector<std::string>& missed) {
  const std::string projects = home + "/.claude/projects";
  Projects listed = listProjects(projects);
  Search found;
  const bool changed = listed.stamp.empty() || listed.stamp != stamp;
  // Unknown ids are always searched; missed ids only when the stamp is empty or differs from the
  // one given.
  for (const std::vector<std::string>* ids : {&unknown, &missed}) {
    if (ids == &missed && !changed) continue;
    for (const std::string& id : *ids) found.infos.emplace(id, find(home, projects, listed.folders, id));
  }
  found.stamp = std::move(listed.stamp);
  return found;
}

}  // namespace

namespace SessionInfo {

// Each character that is not a single-byte ASCII letter or digit becomes one '-': "/home/u/a.b"
// gives "-home-u-a-b".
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
  // With home "/home/u", the folder "-home-u-src-app" loses "-home-u" and its outer dashes, giving
  // "src-app". The home folder itself becomes "~".
  if (folder.starts_with(homeName)) folder.remove_prefix(homeName.size());
  const std::string_view name = trimmed(folder, "-");
  return name.empty() ? "~" : std::string(name);
}

std::string projectName(std::string_view folder) { return projectName(folder, platform::homeFolder()); }

// Rejects ".", "..", and any id holding '/' or NUL, so the id is usable as a single file name.
bool namesFile(std::string_view sessionID) {
  return sessionID != "." && sessionID != ".." &&
         sessionID.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Lines are tried from last to first, so the latest title wins; a partial first line simply fails
// to parse.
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
  // An empty home or an unusable id yields a default Info without touching the disk.
  if (home.empty() || !namesFile(sessionID)) return {};
  const std::string projects = std::string(home) + "/.claude/projects";
  return find(home, projects, listProjects(projects).folders, sessionID);
}

// Reports an answer only when platform::boundedProbe yields a value; the work returns true only to
// give it one.
Prober boundedProber() {
  return [](const std::string& key, std::function<void()> work) {
    return platform::boundedProbe(key, [work = std::move(work)] {
             work();
             return true;
           }).has_value();
  };
}

Cache::Cache(std::string home, Prober prober) : m_home(std::move(home)), m_prober(std::move(prober)) {}

// Runs under the lock. Each distinct id is handled once: a cached entry is copied in. Other ids
// are searched only with a home folder and a usable id, split by whether an earlier search missed
// them. The rest stay default.
Infos Cache::lookup(const std::vector<std::string>& sessionIDs) {
  std::lock_guard guard(m_lock);
  Infos infos;
  std::vector<std::string> unknown, missed;
  for (const std::string& id : sessionIDs) {
    auto [entry, added] = infos.try_emplace(id);
    if (!added) continue;
    if (auto cached = m_entries.find(id); cached != m_entries.end())
      entry->second = cached->second;
    else if (!m_home.empty() && namesFile(id))
      (m_misses.contains(id) ? missed : unknown).push_back(id);
  }
  // Everything cached: no probe at all.
  if (unknown.empty() && missed.empty()) return infos;
  // Transcripts may lie on a mount that stopped answering: without an answer in time the sessions
  // stay unknown for now, and are looked up again next time.
  auto searched = std::make_shared<Search>();
  // The work holds its own copies of home, stamp and ids and writes into the shared result, so it
  // uses nothing of this Cache while it runs.
  const bool answered = m_prober(
      "sessions " + m_home + "/.claude/projects",
      [searched, home = m_home, stamp = m_stamp, unknown = std::move(unknown), missed = std::move(missed)] {
        *searched = search(home, stamp, unknown, missed);
      });
  if (!answered) return infos;
  // An empty or changed stamp drops the remembered misses, since their transcripts may exist by
  // now.
  if (searched->stamp.empty() || searched->stamp != m_stamp) m_misses.clear();
  m_stamp = searched->stamp;
  for (auto& [id, info] : searched->infos) {
    if (info.project == kUnknownProject)
      m_misses.insert(id);
    else
      m_entries.insert_or_assign(id, info);
    infos[id] = std::move(info);
  }
  return infos;
}

Info Cache::lookup(const std::string& sessionID) {
  // at() always finds the id, because lookup adds an entry for every id it is given.
  return lookup(std::vector<std::string>{sessionID}).at(sessionID);
}

// Calls one once for each distinct id.
Infos lookupEach(const std::vector<std::string>& sessionIDs, const std::function<Info(const std::string&)>& one) {
  Infos infos;
  for (const std::string& id : sessionIDs)
    if (!infos.contains(id)) infos.emplace(id, one(id));
  return infos;
}

}  // namespace SessionInfo
