/*
 * Tests how homeFolder, configFolder and cacheFolder come from HOME and the XDG variables, falling
 * back to the password database when HOME is unusable. It also checks that userId and ownPid match
 * getuid and getpid. The HomeVariable fixture saves the three variables before each test, then
 * restores them or unsets them afterwards, so that setenv calls do not leak between tests.
 */
#include "platform/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Sets HOME and the XDG base folders for one test and puts the old values back.
class HomeVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) m_saved[name] = value;
  }
  void TearDown() override {
    for (const char* name : kNames) {
      if (const auto saved = m_saved.find(name); saved != m_saved.end()) ::setenv(name, saved->second.c_str(), 1);
      else ::unsetenv(name);
    }
  }

  static std::string databaseHome() {
    const passwd* entry = ::getpwuid(::getuid());
    // Strips trailing slashes down to one character, and maps a bare "/" to "". An unreadable
    // entry also gives "", matching what homeFolder falls back to.
    std::string home = entry && entry->pw_dir ? entry->pw_dir : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home == "/" ? "" : home;
  }

 private:
  // Only these three variables are saved and restored.
  static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
  std::map<std::string, std::string> m_saved;
};

}  // namespace

TEST_F(HomeVariable, UsesAbsoluteHomeWithoutTrailingSlash) {
  ::setenv("HOME", "/srv/someone", 1);
  EXPECT_EQ(platform::homeFolder(), "/srv/someone");
  ::setenv("HOME", "/srv/someone//", 1);
  EXPECT_EQ(platform::homeFolder(), "/srv/someone");
}

TEST_F(HomeVariable, FallsBackToPasswordDatabase) {
  // The root alone, a double slash, a relative path and an empty value all count as unusable.
  for (const char* unusable : {"/", "//", "relative/home", ""}) {
    ::setenv("HOME", unusable, 1);
    EXPECT_EQ(platform::homeFolder(), databaseHome()) << '"' << unusable << '"';
  }
  ::unsetenv("HOME");
  EXPECT_EQ(platform::homeFolder(), databaseHome());
}

TEST_F(HomeVariable, BaseFoldersFromTheirVariableWhenAbsoluteElseInTheHomeFolder) {
  ::setenv("HOME", "/srv/someone", 1);
  ::setenv("XDG_CONFIG_HOME", "/etc/conf", 1);
  ::setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
  EXPECT_EQ(platform::configFolder(), "/etc/conf");
  EXPECT_EQ(platform::cacheFolder(), "/var/cache/someone");
  ::setenv("XDG_CONFIG_HOME", "conf", 1);
  ::setenv("XDG_CACHE_HOME", "", 1);
  EXPECT_EQ(platform::configFolder(), "/srv/someone/.config");
  EXPECT_EQ(platform::cacheFolder(), "/srv/someone/.cache");
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(platform::cacheFolder(), "/srv/someone/.cache");
}

TEST(User, IdsAreOurs) {
  EXPECT_EQ(platform::userId(), ::getuid());
  EXPECT_EQ(platform::ownPid(), ::getpid());
}
