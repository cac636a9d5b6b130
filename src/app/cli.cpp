#include "app/cli.h"

#include "app/cli_words.h"
#include "app/system_core.h"

#include "common/shortage.h"
#include "common/utf8.h"
#include "platform/defaults.h"
#include "platform/descriptor_output.h"
#include "platform/worker_process.h"

#include <cstdio>
#include <iostream>
#include <ostream>

namespace {

int dispatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const CLI::Services& services) {
  using namespace CLI;
  const std::string& word = arguments.front();
  if (word == "--disk") return detail::disk(out, err, services);
  if (word == "--remove") return detail::remove(arguments, out, err, services);
  if (word == "--list-after") {
    services.core.look.observe();
    detail::wait(detail::waitSeconds(arguments), services.sleep);
  }
  const Observation observation = services.core.look.observe();
  // Before any operand is judged: a pid missing from a failed look says nothing about the pid.
  if (observation.failure) return detail::lookFailed(err, *observation.failure);
  if (word == "--list" || word == "--list-after") {
    int status = 0;
    // Grouping reads the transcripts, which takes threads and memory as well: part of the look.
    if (const auto shortage = cutShort([&] { status = detail::list(observation, out, services); }))
      return detail::lookFailed(err, *shortage);
    return status;
  }
  if (word == "--kill") return detail::kill(arguments, observation.procs, out, services);
  if (word == "--kill-session") return detail::killSession(arguments, observation.sessions, out, services);
  return 0;
}

}  // namespace

namespace CLI {

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, const Services& services) {
  if (arguments.empty()) return 0;
  int status = 0;
  // Memory, threads or processes that ran out where no look of a word saw to it: said, never an
  // abort.
  if (const auto shortage = cutShort([&] { status = dispatch(arguments, out, err, services); })) {
    detail::line(err, "tavlin: could not finish: " + *shortage);
    return 1;
  }
  return status;
}

int run(const std::vector<std::string>& arguments) {
  // A probe stuck on a hung mount would keep this process from ever ending: the words run in a
  // worker that can be left behind once it has reported.
  const platform::WorkerEnd end = platform::runInWorker([&arguments] {
    platform::DescriptorOutput written(platform::kStandardOutput);
    std::ostream out(&written);
    // The command line reads the command groups that the application saved, and saves none.
    SystemCore core(&platform::Defaults::standard(), SystemCore::Records::readOnly);
    const int status = run(arguments, out, std::cerr, Services::real(core.services()));
    return written.failure() ? detail::lostOutput(*written.failure()) : status;
  });
  return end.lostOutput ? detail::lostOutput(*end.lostOutput) : end.status;
}

}  // namespace CLI

namespace CLI::detail {

std::optional<std::string> soleOperand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return std::nullopt;
  return arguments[1];
}

std::string shown(std::string_view text) { return shownOnOneLine(text); }

std::string operands(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 1; i < arguments.size(); ++i) joined += (i > 1 ? " " : "") + arguments[i];
  return shown(joined);
}

int lostOutput(const std::string& reason) {
  const std::string text = "tavlin: could not write the output: " + reason + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  return 1;
}

int lookFailed(std::ostream& err, const std::string& reason) {
  line(err, "tavlin: could not look at the processes: " + shown(reason));
  return 1;
}

int diskLookFailed(std::ostream& err, const std::string& reason) {
  line(err, "tavlin: could not look at the disk: " + shown(reason));
  return 1;
}

void line(std::ostream& out, std::string_view text) {
  std::string whole(text);
  whole += '\n';
  out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  out.flush();
}

}  // namespace CLI::detail
