// The core over this machine as the application and the command line make it.
#include "app/system_core.h"

#include "platform/defaults.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The looks read the records and transcripts of a home of their own.
class SystemCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) m_home = home;
    ::setenv("HOME", (folder / "home").c_str(), 1);
  }
  void TearDown() override {
    if (m_home)
      ::setenv("HOME", m_home->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

  TempFolder folder;

 private:
  std::optional<std::string> m_home;
};

// The application keeps the command groups that its watcher saw, so that a restart still knows
// them; the command line reads them and keeps none.
TEST_F(SystemCoreTest, OnlyTheApplicationsLooksKeepTheCommandGroups) {
  for (const SystemCore::Records records : {SystemCore::Records::kept, SystemCore::Records::readOnly}) {
    const bool kept = records == SystemCore::Records::kept;
    SCOPED_TRACE(kept ? "kept" : "read only");
    platform::Defaults defaults(folder / (kept ? "kept.json" : "read-only.json"));
    {
      SystemCore core(&defaults, records);
      ASSERT_EQ(core.services().look.observe().failure, std::nullopt);
    }
    EXPECT_EQ(defaults.get("commandGroups").has_value(), kept);
  }
}

}  // namespace
