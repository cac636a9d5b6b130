#pragma once
// Memory, threads, processes or descriptors that ran out. A look that meets one has seen only part
// of what is there, and must fail rather than pass for a shorter list, a false reason or an abort.
// The standard library reports these by throwing (std::bad_alloc, and std::system_error from a
// thread that could not start); where a system call reports one, it is thrown as a Shortage, so
// that all of them leave the look the same way. The outermost caller of each look turns them back
// into its failure with cutShort().
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

class Shortage : public std::exception {
 public:
  // reason: a text of static storage, so that nothing is allocated while memory is short.
  explicit Shortage(const char* reason) noexcept : m_reason(reason) {}
  const char* what() const noexcept override { return m_reason; }

 private:
  const char* m_reason;
};

namespace shortage {

inline constexpr const char* kMemory = "out of memory";
inline constexpr const char* kDescriptor = "no file descriptor left";
inline constexpr const char* kThread = "no thread could be started";
inline constexpr const char* kProgram = "no program could be started";

// The shortage that a failed call's errno says, with what could not be had when the call wanted
// something new (a thread, a program); nullptr when the error is no shortage.
const char* of(int error, const char* wanted);
// The reason for a std::system_error that left a look.
std::string reason(const std::error_code& code);

}  // namespace shortage

// Runs work; the reason when a shortage cut it short, else absent. Other exceptions are not
// caught.
template <class Work>
std::optional<std::string> cutShort(Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    return shortage::kMemory;
  } catch (const std::system_error& error) {
    return shortage::reason(error.code());
  } catch (const Shortage& shortage) {
    return shortage.what();
  }
  return std::nullopt;
}
