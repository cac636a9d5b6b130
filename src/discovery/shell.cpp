#include "discovery/shell.h"

#include "common/shortage.h"
#include "common/utf8.h"
#include "platform/spawn.h"

namespace Shell {

std::string run(const std::string& program, const std::vector<std::string>& arguments,
                const Environment& environment) {
  platform::SpawnResult result = platform::spawn({program, arguments, environment, platform::PipedStream::output});
  if (result.shortage) throw Shortage(result.shortage);
  if (result.overflowed) return {};  // a cut answer is no answer
  return repairUtf8(result.output);
}

std::optional<std::string> failure(const std::string& program, const std::vector<std::string>& arguments) {
  return failure(program, arguments, -1);
}

std::optional<std::string> failure(const std::string& program, const std::vector<std::string>& arguments,
                                   int workingFolder) {
  platform::SpawnRequest request{program, arguments, {}, platform::PipedStream::error};
  request.workingFolder = workingFolder;
  platform::SpawnResult result = platform::spawn(request);
  if (result.launchError) return result.launchError;
  // A child ended by a signal (or by our time limit) has no exit status and counts as failed.
  if (result.exitStatus == 0) return std::nullopt;
  // What a child that flooded its error stream printed is no reason anyone could read.
  const std::string reason = result.overflowed ? "" : std::string(trimWhitespace(repairUtf8(result.output)));
  if (!reason.empty()) return reason;
  return program.substr(program.rfind('/') + 1) + " failed";
}

}  // namespace Shell
