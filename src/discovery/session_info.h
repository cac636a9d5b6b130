#pragma once
// What Claude Code's transcripts (~/.claude/projects/<folder>/<session>.jsonl) say about a
// session: its project's name and its title.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace SessionInfo {

inline constexpr const char* kUnknownProject = "unknown project";

struct Info {
  std::string project = kUnknownProject;
  std::optional<std::string> title;
  bool operator==(const Info&) const = default;
};

// The answers of one look, by session ID.
using Infos = std::map<std::string, Info>;

// Claude Code's project folder name for a working folder: every character that is not an ASCII
// letter or digit becomes one "-" (/home/dev/my.app gives -home-dev-my-app).
std::string folderName(std::string_view path);
// The name shown for a project folder: without the home folder's prefix, outer "-" trimmed, "~"
// for the home folder itself.
std::string projectName(std::string_view folder);
std::string projectName(std::string_view folder, std::string_view home);

// Runs work away from the calling thread and waits for it until a deadline: true when it ended in
// time. work may outlive the call, so it owns what it touches.
using Prober = std::function<bool(const std::string& key, std::function<void()> work)>;
// A bounded probe (platform::boundedProbe): one thread per call.
Prober boundedProber();

// What the transcripts say of sessions, asked once per look for all of its sessions. Abstract, so
// that tests answer from a made-up world.
class Transcripts {
 public:
  virtual ~Transcripts() = default;
  virtual Infos lookup(const std::vector<std::string>& sessionIDs) = 0;
};

// Lookups under one home folder. A found answer is kept for the life of the cache; a session
// without a transcript is remembered as such until the projects folder changes. Each call asks
// the file system at most once, in one probe, whatever the number of sessions.
class Cache final : public Transcripts {
 public:
  explicit Cache(std::string home, Prober prober = boundedProber());
  Infos lookup(const std::vector<std::string>& sessionIDs) override;
  Info lookup(const std::string& sessionID);

 private:
  std::string m_home;
  Prober m_prober;
  std::mutex m_lock;
  std::unordered_map<std::string, Info> m_entries;
  std::unordered_set<std::string> m_misses;
  std::string m_stamp;  // of the projects folder when the misses were found; empty: none trusted
};

// Each session answered by one, for worlds made up in tests.
Infos lookupEach(const std::vector<std::string>& sessionIDs, const std::function<Info(const std::string&)>& one);

// Uncached: the first project folder holding the session's transcript.
Info read(std::string_view home, const std::string& sessionID);
// The last title line within the transcript's last 2 MiB.
std::optional<std::string> title(const std::string& transcript);
// Whether a session ID may name a file: no "/" or NUL, and not "." or "..".
bool namesFile(std::string_view sessionID);

}  // namespace SessionInfo
