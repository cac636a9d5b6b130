#pragma once
// A mount made for one test, unmounted when the value goes, also when the code under test moved
// it meanwhile. Needs root; made() tells whether the mount took, failure() why not. Bind only
// folders inside the test's own temporary folder, so that a mount can lead nowhere else.
#include <string>

class TestMount {
 public:
  // The folder source shown again at target (same device, another mount).
  static TestMount bind(const std::string& source, const std::string& target);
  // A fresh, empty tmpfs at target.
  static TestMount tmpfs(const std::string& target);

  TestMount(TestMount&& other) noexcept;
  TestMount& operator=(TestMount&&) = delete;
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;
  ~TestMount();

  bool made() const { return m_failure.empty(); }
  const std::string& failure() const { return m_failure; }

 private:
  TestMount() = default;
  static TestMount fromCall(int result, const char* kind, const std::string& target);

  std::string m_target;  // empty when nothing was mounted
  int m_root = -1;       // the mount's root, held open
  std::string m_failure;
};
