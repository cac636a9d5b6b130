#pragma once
// A fresh folder on the tmpfs at /dev/shm, another file system than the system's temporary
// folder, removed with everything in it when the value goes.
#include <string>

class ShmFolder {
 public:
  ShmFolder();
  ~ShmFolder();
  ShmFolder(const ShmFolder&) = delete;
  ShmFolder& operator=(const ShmFolder&) = delete;

  // False when /dev/shm is missing or on the same file system as the temporary folder.
  bool made() const { return !m_path.empty(); }
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

 private:
  std::string m_path;
};
