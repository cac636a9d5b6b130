/*
 * Records what the updater asks of the notification centre, and answers as the test sets it:
 * authorization is granted or refused at once, or held until answerAuthorization().
 */
#include "fakes/fake_updates.h"

void FakeNotificationPort::registerCategory(const std::string& category, const std::string& action,
                                            const std::string& actionTitle,
                                            std::function<void(const std::string&)> responded) {
  categories.push_back(category + "/" + action + "/" + actionTitle);
  // Only the last registration's responder is kept.
  responder = std::move(responded);
}

void FakeNotificationPort::requestAuthorization(std::function<void(bool granted)> answered) {
  if (answersLater)
    pendingAnswers.push_back(std::move(answered));
  else
    answered(grants);
}

void FakeNotificationPort::post(const std::string& identifier, const std::string& category, const std::string& title,
                                const std::string& body) {
  posted.push_back({identifier, category, title, body});
}

void FakeNotificationPort::answerAuthorization() {
  // The list is moved out first, so an answer that asks again waits for the next call.
  auto answers = std::move(pendingAnswers);
  pendingAnswers.clear();
  for (auto& answer : answers) answer(grants);
}

void FakeNotificationPort::respond(const std::string& action) const {
  if (responder) responder(action);
}
