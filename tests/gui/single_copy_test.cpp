// One tray application per user and settings folder: which starts hand over and what they ask,
// where the copies meet, and the meeting itself with the first copy answering a later start.
#include "gui/single_copy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/gui/gui_app.h"
#include "platform/instance_lock.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

TEST(SingleCopy, OnlyTheTrayApplicationHandsOverAndWelcomeAsksForTheTour) {
  struct Row {
    std::vector<std::string> arguments;
    std::optional<CopyRequest> request;
  };
  const Row rows[] = {
      {{"tavlin"}, CopyRequest::openPanel},
      {{"tavlin", "--welcome"}, CopyRequest::showTour},
      {{"tavlin", "--pretend-update", "9.9"}, CopyRequest::openPanel},
      {{"tavlin", "--list"}, std::nullopt},
      {{"tavlin", "--snapshot", "/tmp/pictures"}, std::nullopt},
      {{"tavlin", "--render-logo", "/tmp/logo.png"}, std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(handOverRequest(decideLaunch(row.arguments)), row.request) << row.arguments.back();
}

TEST(SingleCopy, RequestsTravelAsOneLineWithTheirDisplayAndNothingElseIsTaken) {
  for (const CopyRequest request : {CopyRequest::openPanel, CopyRequest::showTour})
    for (const char* display : {"x11 :0", "wayland /run/user/1000/wayland-0", "offscreen"})
      EXPECT_EQ(requestOf(requestLine({request, display})), (CopyAsk{request, display})) << display;
  EXPECT_EQ(requestLine({CopyRequest::showTour, "x11 :1"}), "welcome x11 :1\n");
  for (const char* line : {"", "open", "open\n", "open \n", "OPEN x11 :0\n", "open x11 :0", "open x11\t:0\n",
                           "open x11 :0\nopen x11 :0\n", "quit x11 :0\n"})
    EXPECT_EQ(requestOf(line), std::nullopt) << line;
}

TEST(SingleCopy, CopiesCompareTheServerTheyShowOn) {
  struct Row {
    const char* platform;
    const char* x;
    const char* wayland;
    const char* name;
  };
  const Row rows[] = {
      {"xcb", ":0", "", "x11 :0"},
      {"xcb", ":0.1", "", "x11 :0"},
      {"xcb", "unix:0", "", "x11 :0"},
      {"xcb", "localhost:10.0", "", "x11 localhost:10"},
      {"xcb", ":1", "/run/user/1/wayland-0", "x11 :1"},
      {"xcb", "", "", "xcb"},
      {"wayland", ":0", "/run/user/1/wayland-0", "wayland /run/user/1/wayland-0"},
      {"wayland-egl", "", "/run/user/1/wayland-1", "wayland /run/user/1/wayland-1"},
      {"offscreen", ":0", "/run/user/1/wayland-0", "offscreen"},
      {"wayland", "", "/run/user/1/way\nland", "?"},
      {"", "", "", "?"},
  };
  for (const Row& row : rows) EXPECT_EQ(displayName(row.platform, row.x, row.wayland), row.name) << row.x;
}

TEST(SingleCopy, CopiesOfOneSettingsFolderMeetAtOnePlace) {
  const std::optional<CopyPlace> place = copyPlace("/run/user/1000", "/home/ann/.config/tavlin");
  ASSERT_TRUE(place);
  EXPECT_EQ(place->lock.rfind("/run/user/1000/tavlin-", 0), 0u);
  EXPECT_EQ(place->socket.rfind("/run/user/1000/tavlin-", 0), 0u);
  EXPECT_NE(place->lock, place->socket);
  const auto socketFor = [](const std::string& settings) { return copyPlace("/run/user/1000", settings)->socket; };
  EXPECT_EQ(socketFor("/home/ann/.config/tavlin/"), place->socket);
  EXPECT_EQ(socketFor("/home/ann/./.config//tavlin"), place->socket);
  EXPECT_NE(socketFor("/home/bob/.config/tavlin"), place->socket);
  EXPECT_EQ(copyPlace("", "/home/ann/.config/tavlin"), std::nullopt);
  EXPECT_EQ(copyPlace("/run/user/1000", ""), std::nullopt);
  EXPECT_EQ(copyPlace("/" + std::string(100, 'r'), "/home/ann/.config/tavlin"), std::nullopt);  // no socket that long
}

class Meeting : public testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    ::chmod(runtime.path().c_str(), 0700);
    place = *copyPlace(runtime.path(), "/home/ann/.config/tavlin");
  }

  // A later start on display, on a thread of its own while this one answers; how it came out.
  SingleCopy::Outcome laterStart(CopyRequest request, std::chrono::milliseconds patience = SingleCopy::kPatience,
                                 const std::string& display = kHere) {
    std::atomic<bool> done = false;
    SingleCopy::Outcome outcome{};
    std::thread later([&] {
      SingleCopy copy(place, display);
      outcome = copy.claim(request, patience);
      if (outcome == SingleCopy::Outcome::elsewhere) runningDisplay = copy.runningDisplay();
      done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    return outcome;
  }

  static inline const std::string kHere = "x11 :0";
  TempFolder runtime;
  CopyPlace place;
  std::string runningDisplay;  // what the last later start was told
};

TEST_F(Meeting, TheFirstStartRunsAndAnswersEveryLaterOne) {
  SingleCopy first(place, kHere);
  std::vector<CopyRequest> asked;
  first.onRequest([&asked](CopyRequest request) { asked.push_back(request); });
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  EXPECT_EQ(laterStart(CopyRequest::openPanel), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(laterStart(CopyRequest::showTour), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(asked, (std::vector{CopyRequest::openPanel, CopyRequest::showTour}));
}

TEST_F(Meeting, ACrashedCopysSocketIsTakenOver) {
  writeFile(place.socket, "");  // left behind; its lock went with the process
  SingleCopy first(place, kHere);
  int asked = 0;
  first.onRequest([&asked](CopyRequest) { ++asked; });
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  EXPECT_EQ(laterStart(CopyRequest::openPanel), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(asked, 1);
}

TEST_F(Meeting, AStartOnAnotherDisplayIsToldWhereTheCopyShowsAndNothingOpens) {
  SingleCopy first(place, kHere);
  int asked = 0;
  first.onRequest([&asked](CopyRequest) { ++asked; });
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  for (const char* other : {"x11 :1", "x11 localhost:10", "wayland /run/user/1000/wayland-0"}) {
    EXPECT_EQ(laterStart(CopyRequest::showTour, SingleCopy::kPatience, other), SingleCopy::Outcome::elsewhere) << other;
    EXPECT_EQ(runningDisplay, kHere);
  }
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(laterStart(CopyRequest::showTour), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(asked, 1);
}

// Runs the event loop until done() holds; false when it did not within a generous bound.
template <typename Done>
bool eventsUntil(Done done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A connection to socket, as a program of the same user makes it; -1 when it was not made.
int connectTo(const std::string& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

TEST_F(Meeting, ARequestThatIsNotSentInTimeIsDropped) {
  SingleCopy first(place, kHere, {8, 50ms});
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  const int dawdler = connectTo(place.socket);
  ASSERT_GE(dawdler, 0);
  ASSERT_EQ(::write(dawdler, "open x11", 8), 8);
  char byte = 0;
  EXPECT_TRUE(eventsUntil([&] { return ::recv(dawdler, &byte, 1, MSG_DONTWAIT) == 0; }));  // closed by the copy
  ::close(dawdler);
  EXPECT_EQ(laterStart(CopyRequest::openPanel), SingleCopy::Outcome::handedOver);
}

// A program of the same user (with descriptors to spare) opens count connections, sends each half
// a request and keeps them all open until finish is written to; done is written to once all are.
pid_t flood(const std::string& socket, int count, const rlimit& limit, int done, int finish) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  for (int i = 0; i < count; ++i)
    if (const int fd = connectTo(socket); fd >= 0) (void)!::write(fd, "open x11", 8);
  char byte = 0;
  (void)!::write(done, &byte, 1);
  (void)!::read(finish, &byte, 1);
  ::_exit(0);
}

long openDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

TEST_F(Meeting, AFloodOfHalfSentRequestsNeitherEndsTheListeningNorHoldsUpTheNextStart) {
  // No request is ever dropped for being slow here: the next start gets through only because the
  // flood cannot keep more than a few connections open.
  SingleCopy first(place, kHere, {8, std::chrono::hours(1)});
  int asked = 0;
  first.onRequest([&asked](CopyRequest) { ++asked; });
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  // Descriptors as few as a copy that has used most of its share has: far fewer than the flood.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = static_cast<rlim_t>(openDescriptors() + 64);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  int done[2], finish[2];
  ASSERT_EQ(::pipe2(done, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(::pipe2(finish, O_CLOEXEC), 0);
  const pid_t child = flood(place.socket, 1050, saved, done[1], finish[0]);
  ASSERT_GT(child, 0);
  char byte = 0;
  // The copy accepts while the flood comes in, as it would.
  EXPECT_TRUE(eventsUntil([&] { return ::read(done[0], &byte, 1) == 1; }));
  EXPECT_EQ(laterStart(CopyRequest::openPanel, 3s), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(asked, 1);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  (void)!::write(finish[1], &byte, 1);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  for (const int fd : {done[0], done[1], finish[0], finish[1]}) ::close(fd);
}

TEST_F(Meeting, ACopyThatHoldsThePlaceButNeverAnswersIsReportedAfterAWhile) {
  const platform::InstanceLock held(place.lock);  // a copy hung before it listened
  ASSERT_EQ(held.state(), platform::InstanceLock::State::taken);
  QElapsedTimer waited;
  waited.start();
  EXPECT_EQ(laterStart(CopyRequest::openPanel, 300ms), SingleCopy::Outcome::unreachable);
  EXPECT_GE(waited.elapsed(), 300);
}

TEST_F(Meeting, WithoutAPlaceToMeetEveryStartRuns) {
  SingleCopy nowhere(std::nullopt, kHere);
  EXPECT_EQ(nowhere.claim(CopyRequest::openPanel), SingleCopy::Outcome::alone);
  SingleCopy missing(copyPlace(runtime / "gone", "/home/ann/.config/tavlin"), kHere);
  EXPECT_EQ(missing.claim(CopyRequest::openPanel), SingleCopy::Outcome::alone);
}

}  // namespace
