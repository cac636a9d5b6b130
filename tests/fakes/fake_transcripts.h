#pragma once
// Transcripts that answer each session as the test says, and remember what each look asked.
#include "discovery/session_info.h"

#include <functional>
#include <string>
#include <vector>

struct FakeTranscripts final : SessionInfo::Transcripts {
  std::function<SessionInfo::Info(const std::string& sessionID)> answer = [](const std::string&) {
    return SessionInfo::Info{};
  };
  std::vector<std::vector<std::string>> asked;

  SessionInfo::Infos lookup(const std::vector<std::string>& sessionIDs) override {
    asked.push_back(sessionIDs);
    return SessionInfo::lookupEach(sessionIDs, answer);
  }
};
