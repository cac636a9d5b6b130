#pragma once
// A stream's bytes written straight to a file descriptor, remembering why a write failed, so that
// a program can tell its caller that what it printed never arrived (a full disk, a lost device).
#include <optional>
#include <streambuf>
#include <string>

namespace platform {

inline constexpr int kStandardOutput = 1;  // the descriptor of standard output

class DescriptorOutput final : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : m_fd(fd) {}

  // Why the first failed write failed; absent while every write went through, and when the
  // reader of a pipe went away (a reader that stops reading asked for nothing more).
  std::optional<std::string> failure() const;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;

 private:
  int m_fd;
  int m_error = 0;  // errno of the first failed write
};

// Why a write to an output failed, as a failure() above gives it: absent for a closed pipe.
std::optional<std::string> outputFailure(int error);

}  // namespace platform
