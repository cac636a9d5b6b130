#pragma once
// What Claude Code's transcripts (~/.claude/projects/<folder>/<session>.jsonl) say about a
// session: its project's name and its title. Answers that found a transcript are cached for the
// life of the process.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace SessionInfo {

inline constexpr const char* kUnknownProject = "unknown project";

struct Info {
  std::string project = kUnknownProject;
  std::optional<std::string> title;
  bool operator==(const Info&) const = default;
};

// Claude Code's project folder name for a working folder: every character that is not an ASCII
// letter or digit becomes one "-" (/home/dev/my.app gives -home-dev-my-app).
std::string folderName(std::string_view path);
// The name shown for a project folder: without the home folder's prefix, outer "-" trimmed, "~"
// for the home folder itself.
std::string projectName(std::string_view folder);
std::string projectName(std::string_view folder, std::string_view home);

// Cached lookup under the real home folder; shared by every thread, never destroyed.
Info lookup(const std::string& sessionID);

// One cache of lookups under one home folder; the shared one serves lookup() above.
class Cache {
 public:
  explicit Cache(std::string home);
  Info lookup(const std::string& sessionID);

 private:
  std::string m_home;
  std::mutex m_lock;
  std::unordered_map<std::string, Info> m_entries;
};

// Uncached: the first project folder holding the session's transcript.
Info read(std::string_view home, const std::string& sessionID);
// The last title line within the transcript's last 2 MiB.
std::optional<std::string> title(const std::string& transcript);
// Whether a session ID may name a file: no "/" or NUL, and not "." or "..".
bool namesFile(std::string_view sessionID);

}  // namespace SessionInfo
