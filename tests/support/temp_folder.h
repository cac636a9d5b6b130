#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// value goes. Its path is canonical, so paths built from it compare equal to what git writes.
#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

 private:
  std::string m_path;
};

// Writes content to path, making the folders above it.
void writeFile(const std::string& path, const std::string& content);
