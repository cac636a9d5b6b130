/*
 * Passes a stream's bytes to write() on one descriptor and keeps the first failure's errno, which
 * failure() turns into text, reporting nothing for a closed pipe.
 */
#include "platform/descriptor_output.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace platform {

std::optional<std::string> outputFailure(int error) {
  if (error == 0 || error == EPIPE) return std::nullopt;
  return std::generic_category().message(error);
}

std::optional<std::string> DescriptorOutput::failure() const { return outputFailure(m_error); }

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize size) {
  if (m_error != 0) return 0;
  std::streamsize left = size;
  while (left > 0) {
    const ssize_t written = ::write(m_fd, data, static_cast<std::size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write would loop for ever, so it is recorded as EIO; the count returned is only
    // what already went through.
    if (written <= 0) {
      m_error = written < 0 ? errno : EIO;
      return size - left;
    }
    data += written;
    left -= written;
  }
  return size;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

}  // namespace platform
