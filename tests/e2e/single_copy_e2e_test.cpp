// The single running copy where the desktop gives no private runtime folder: the name in /tmp
// where the copies would meet can be taken by another user first, and later starts must still
// find the running copy, or at least say that they cannot. Skipped without Xvfb, trayer and
// xdotool.
#ifdef TAVLIN_MODULE

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tray_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kNoPlace = "tavlin: found no private folder of this user's to keep one copy running in";

// The user's /tmp/tavlin-<uid>, made first by root: its folder, or a link to a folder of root's.
// Removed when the value goes; nothing is made when the name is taken already.
class TakenTmpPlace {
 public:
  TakenTmpPlace(const ThrowawayUser& user, bool link) : m_path("/tmp/tavlin-" + std::to_string(user.uid())) {
    const int made = link ? ::symlink(user.folder().c_str(), m_path.c_str()) : ::mkdir(m_path.c_str(), 0700);
    m_made = made == 0;
  }
  ~TakenTmpPlace() {
    if (m_made) ::remove(m_path.c_str());
  }
  TakenTmpPlace(const TakenTmpPlace&) = delete;
  TakenTmpPlace& operator=(const TakenTmpPlace&) = delete;

  bool made() const { return m_made; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  bool m_made = false;
};

// The desktop without XDG_RUNTIME_DIR.
class NoRuntimeFolderE2E : public TrayE2E {
 protected:
  std::vector<std::string> environmentWithoutRuntimeFolder() {
    std::vector<std::string> environment = desktopEnvironment();
    environment.push_back("XDG_RUNTIME_DIR=");
    // The toolkit then makes a runtime folder of its own in $TMPDIR: in the home folder, it goes
    // with the user.
    environment.push_back("TMPDIR=" + user->home());
    return environment;
  }
};

class TakenPlaceE2E : public NoRuntimeFolderE2E, public ::testing::WithParamInterface<bool> {};

// Root took the name first: the copies meet in the user's cache folder, and the second and third
// starts hand over to the first as ever.
TEST_P(TakenPlaceE2E, LaterStartsStillHandOverToTheRunningCopy) {
  const TakenTmpPlace taken(*user, GetParam());
  ASSERT_TRUE(taken.made()) << taken.path() << " is there already";
  tourSeen();
  const std::vector<std::string> environment = environmentWithoutRuntimeFolder();
  UserProcess::Options options;
  options.environment = environment;
  UserProcess& app = startTavlin(options);
  ASSERT_TRUE(waitFor([&] { return shownWindow(isIconSized).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(app.running()) << errorsOf(app);

  expectLaterStartsToHandOver(environment);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(app.running());
  EXPECT_EQ(errorsOf(app).find(kNoPlace), std::string::npos) << errorsOf(app);

  // What root made stays root's, untouched.
  struct stat info {};
  ASSERT_EQ(::lstat(taken.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  if (!GetParam()) {
    EXPECT_TRUE(fs::is_empty(taken.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(AnotherUsers, TakenPlaceE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& test) { return test.param ? "Link" : "Folder"; });

// Nor is the cache folder the user's to make: the start says on standard error, once, that later
// starts will run copies of their own, and runs.
TEST_F(NoRuntimeFolderE2E, AStartWithNowhereToMeetSaysSoAndRuns) {
  const TakenTmpPlace taken(*user, false);
  ASSERT_TRUE(taken.made()) << taken.path() << " is there already";
  tourSeen();
  std::vector<std::string> environment = environmentWithoutRuntimeFolder();
  environment.push_back("XDG_CACHE_HOME=" + user->folder() + "/cache");  // in a folder of root's
  UserProcess::Options options;
  options.environment = environment;
  UserProcess& app = startTavlin(options);
  ASSERT_TRUE(waitFor([&] { return shownWindow(isIconSized).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(app.running()) << errorsOf(app);
  const std::string errors = errorsOf(app);
  const std::size_t said = errors.find(kNoPlace);
  EXPECT_NE(said, std::string::npos) << errors;
  EXPECT_EQ(errors.find(kNoPlace, said + 1), std::string::npos) << errors;
}

}  // namespace

#endif
