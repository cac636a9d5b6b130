// One tray application per user and settings folder: which starts hand over and what they ask,
// where the copies meet, and the meeting itself with the first copy answering a later start.
#include "gui/single_copy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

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

TEST(SingleCopy, RequestsTravelAsOneLineAndNothingElseIsTaken) {
  for (const CopyRequest request : {CopyRequest::openPanel, CopyRequest::showTour})
    EXPECT_EQ(requestOf(requestLine(request)), request);
  for (const char* line : {"", "open", "OPEN\n", "open\nopen\n", "welcome \n", "quit\n"})
    EXPECT_EQ(requestOf(line), std::nullopt) << line;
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

  // A later start, on a thread of its own while this one answers; how it came out.
  SingleCopy::Outcome laterStart(CopyRequest request, std::chrono::milliseconds patience = SingleCopy::kPatience) {
    std::atomic<bool> done = false;
    SingleCopy::Outcome outcome{};
    std::thread later([&] {
      SingleCopy copy(place);
      outcome = copy.claim(request, patience);
      done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    return outcome;
  }

  TempFolder runtime;
  CopyPlace place;
};

TEST_F(Meeting, TheFirstStartRunsAndAnswersEveryLaterOne) {
  SingleCopy first(place);
  std::vector<CopyRequest> asked;
  first.onRequest([&asked](CopyRequest request) { asked.push_back(request); });
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  EXPECT_EQ(laterStart(CopyRequest::openPanel), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(laterStart(CopyRequest::showTour), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(asked, (std::vector{CopyRequest::openPanel, CopyRequest::showTour}));
}

TEST_F(Meeting, ACrashedCopysSocketIsTakenOver) {
  writeFile(place.socket, "");  // left behind; its lock went with the process
  SingleCopy first(place);
  int asked = 0;
  first.onRequest([&asked](CopyRequest) { ++asked; });
  ASSERT_EQ(first.claim(CopyRequest::openPanel), SingleCopy::Outcome::first);
  EXPECT_EQ(laterStart(CopyRequest::openPanel), SingleCopy::Outcome::handedOver);
  EXPECT_EQ(asked, 1);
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
  SingleCopy nowhere(std::nullopt);
  EXPECT_EQ(nowhere.claim(CopyRequest::openPanel), SingleCopy::Outcome::alone);
  SingleCopy missing(copyPlace(runtime / "gone", "/home/ann/.config/tavlin"));
  EXPECT_EQ(missing.claim(CopyRequest::openPanel), SingleCopy::Outcome::alone);
}

}  // namespace
