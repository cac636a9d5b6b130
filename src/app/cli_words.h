#pragma once
// The words of the command-line mode, each on its own, and the operand rules they share.
#include "app/cli.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI::detail {

// The one operand after the word; absent when there is none or more than one.
std::optional<std::string> soleOperand(const std::vector<std::string>& arguments);
// Text from outside as a line shows it: control characters as spaces, so that it stays on its line
// and sends the terminal no escape; direction controls, line separators and characters of no width
// as marks such as "<U+202E>", so that it cannot reorder the line around it nor pass for another
// text; bytes that are not UTF-8 as \xhh.
std::string shown(std::string_view text);
// Every argument after the word, joined with single spaces, as an error line prints them (in their
// shown form); empty when there is none.
std::string operands(const std::vector<std::string>& arguments);
// Writes text and a line feed at once.
void line(std::ostream& out, std::string_view text);
// Says on standard error that what was printed on standard output did not arrive, and why; the
// exit status that says so (1).
int lostOutput(const std::string& reason);
// Says on err that the look at the processes failed, and why; the status to end with.
int lookFailed(std::ostream& err, const std::string& reason);
// The same for the look at the disk, after the look at the processes.
int diskLookFailed(std::ostream& err, const std::string& reason);

// "--list-after": the wait its operand asks for (10 s when it does not read as a number), and the
// wait itself in steps of at most an hour; NaN, zero and negative waits do not wait.
double waitSeconds(const std::vector<std::string>& arguments);
void wait(double seconds, const std::function<void(double)>& sleep);

// The process words, on one look that did not fail.
int list(const Observation& observation, std::ostream& out, const CLI::Services& services);
int kill(const std::vector<std::string>& arguments, const std::vector<Proc>& procs, std::ostream& out,
         const CLI::Services& services);
int killSession(const std::vector<std::string>& arguments, const std::vector<RunningSession>& sessions,
                std::ostream& out, const CLI::Services& services);

int disk(std::ostream& out, std::ostream& err, const CLI::Services& services);
int remove(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const CLI::Services& services);

}  // namespace CLI::detail
