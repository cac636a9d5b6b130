#include "platform/bounded_probe.h"

#include "common/shortage.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

using namespace std::chrono_literals;
using platform::boundedProbe;

namespace {

// Holds the probes that wait on it until it opens.
struct Gate {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;

  void wait() {
    std::unique_lock guard(lock);
    opened.wait(guard, [this] { return open; });
  }
  void release() {
    {
      std::lock_guard guard(lock);
      open = true;
    }
    opened.notify_all();
  }
};

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool stuckComesBackTo(std::size_t count) {
  for (int i = 0; i < 500 && platform::stuckProbes() != count; ++i) std::this_thread::sleep_for(10ms);
  return platform::stuckProbes() == count;
}

}  // namespace

TEST(BoundedProbe, AnswersThatComeInTimeAreReturned) {
  EXPECT_EQ(boundedProbe("answer", [] { return std::string("yes"); }), "yes");
  const std::optional<std::optional<int>> none = boundedProbe("absent answer", [] { return std::optional<int>(); });
  ASSERT_TRUE(none);  // an answer that is itself empty still came
  EXPECT_FALSE(*none);
  EXPECT_FALSE(boundedProbe("throws", []() -> int { throw std::runtime_error("no"); }));
}

// Memory, threads or processes that ran out are no answer that failed to come: the probe throws
// them on, so that the look that asked fails rather than take the missing answer for a "no".
TEST(BoundedProbe, AShortageIsThrownOnNeverTakenForNoAnswer) {
  EXPECT_THROW(boundedProbe("out of memory", []() -> int { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(boundedProbe("no program", []() -> int { throw Shortage(shortage::kProgram); }), Shortage);
  const std::optional<std::string> withoutThreads = answerOfChild([] {
    if (!forbidThreads()) return std::string("no limit");
    return cutShort([] { boundedProbe("no thread", [] { return 1; }); }).value_or("answered");
  });
  EXPECT_EQ(withoutThreads, "no thread could be started");
}

TEST(BoundedProbe, AStuckProbeIsAbandonedAndItsKeyRefusedUntilItEnds) {
  const std::size_t before = platform::stuckProbes();
  auto gate = std::make_shared<Gate>();
  std::optional<std::string> late;
  const double waited = secondsOf([&] {
    // Its answer, written after the caller gave up, lands in memory the probe itself owns.
    late = boundedProbe("stuck", [gate] { gate->wait(); return std::string(4096, 'x'); }, 100ms);
  });
  EXPECT_FALSE(late);
  EXPECT_GE(waited, 0.09);
  EXPECT_LT(waited, 2.0);
  EXPECT_EQ(platform::stuckProbes(), before + 1);

  // The same question is not asked again while the first still hangs: no second stuck thread.
  auto ran = std::make_shared<std::atomic<bool>>(false);
  const double refused = secondsOf([&] { EXPECT_FALSE(boundedProbe("stuck", [ran] { return *ran = true; }, 10s)); });
  EXPECT_LT(refused, 1.0);
  EXPECT_FALSE(*ran);
  EXPECT_EQ(boundedProbe("another question", [] { return 2; }), 2);

  gate->release();
  ASSERT_TRUE(stuckComesBackTo(before));
  EXPECT_EQ(boundedProbe("stuck", [] { return 3; }), 3);
}

// Keys without a path count against the root's mount.
TEST(BoundedProbe, TooManyStuckProbesRefuseTheirMountsProbesUntilOneEnds) {
  const std::size_t before = platform::stuckProbes();
  auto gate = std::make_shared<Gate>();
  for (std::size_t i = before; i < platform::kStuckProbeLimit; ++i)
    EXPECT_FALSE(boundedProbe("stuck " + std::to_string(i), [gate] { gate->wait(); return 0; }, 10ms));
  EXPECT_EQ(platform::stuckProbes(), platform::kStuckProbeLimit);
  auto ran = std::make_shared<std::atomic<bool>>(false);
  EXPECT_FALSE(boundedProbe("fresh", [ran] { return *ran = true; }));
  EXPECT_FALSE(*ran);

  gate->release();
  ASSERT_TRUE(stuckComesBackTo(before));
  EXPECT_EQ(boundedProbe("fresh", [] { return 1; }), 1);
}

// A mount that hangs with many folders shuts out its own paths only. The mount is found by the
// text of the key's path (here /proc, a mount point everywhere), never by touching the path.
TEST(BoundedProbe, TooManyStuckProbesOnOneMountRefuseOnlyThatMountsPaths) {
  const std::size_t before = platform::stuckProbes();
  auto gate = std::make_shared<Gate>();
  for (std::size_t i = 0; i < platform::kStuckProbeLimit; ++i)
    EXPECT_FALSE(boundedProbe("stuck /proc/hung/" + std::to_string(i), [gate] { gate->wait(); return 0; }, 10ms));
  EXPECT_EQ(platform::stuckProbes(), before + platform::kStuckProbeLimit);

  struct Case {
    const char* key;
    bool answered;
  };
  const Case cases[] = {
      {"worktree /proc/hung/fresh", false},
      {"session /proc\nsome id", false},
      {"worktree /procedure/shop", true},  // a longer name, not a folder below /proc
      {"canonical /tmp/shop", true},
      {"session /\nsome id", true},
      {"a question without a path", true},
  };
  for (const Case& probe : cases)
    EXPECT_EQ(boundedProbe(probe.key, [] { return 1; }).has_value(), probe.answered) << probe.key;

  gate->release();
  ASSERT_TRUE(stuckComesBackTo(before));
  EXPECT_EQ(boundedProbe("worktree /proc/hung/fresh", [] { return 1; }), 1);
}
