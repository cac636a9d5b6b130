#include "platform/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Sets HOME for one test and puts the old value back.
class HomeVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) m_saved = home;
  }
  void TearDown() override {
    if (m_saved) ::setenv("HOME", m_saved->c_str(), 1);
    else ::unsetenv("HOME");
  }

  static std::string databaseHome() {
    const passwd* entry = ::getpwuid(::getuid());
    std::string home = entry && entry->pw_dir ? entry->pw_dir : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home == "/" ? "" : home;
  }

 private:
  std::optional<std::string> m_saved;
};

}  // namespace

TEST_F(HomeVariable, UsesAbsoluteHomeWithoutTrailingSlash) {
  ::setenv("HOME", "/srv/someone", 1);
  EXPECT_EQ(platform::homeFolder(), "/srv/someone");
  ::setenv("HOME", "/srv/someone//", 1);
  EXPECT_EQ(platform::homeFolder(), "/srv/someone");
}

TEST_F(HomeVariable, FallsBackToPasswordDatabase) {
  for (const char* unusable : {"/", "//", "relative/home", ""}) {
    ::setenv("HOME", unusable, 1);
    EXPECT_EQ(platform::homeFolder(), databaseHome()) << '"' << unusable << '"';
  }
  ::unsetenv("HOME");
  EXPECT_EQ(platform::homeFolder(), databaseHome());
}

TEST(User, IdsAreOurs) {
  EXPECT_EQ(platform::userId(), ::getuid());
  EXPECT_EQ(platform::ownPid(), ::getpid());
}
