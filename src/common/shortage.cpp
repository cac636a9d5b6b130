#include "common/shortage.h"

#include <cerrno>

namespace shortage {

const char* of(int error, const char* wanted) {
  switch (error) {
    case ENOMEM: return kMemory;
    case EMFILE:
    case ENFILE: return kDescriptor;
    case EAGAIN: return wanted;
    default: return nullptr;
  }
}

std::string reason(const std::error_code& code) {
  // A thread that cannot start says EAGAIN, also when its stack is what could not be had.
  if (code.category() == std::generic_category() || code.category() == std::system_category())
    if (const char* text = of(code.value(), kThread)) return text;
  return code.message();
}

}  // namespace shortage
