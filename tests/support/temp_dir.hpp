// Fresh folders under the system's temporary folder, removed with everything in them.
#pragma once

#include <filesystem>
#include <string>

namespace vorrin::test {

class TempDir {
public:
  explicit TempDir(const std::string& tag = "vorrin");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// A fresh temporary folder that is the current directory for as long as the object lives,
// so relative names in a test land inside it.
class WorkingDir {
public:
  explicit WorkingDir(const std::string& tag = "vorrin");
  ~WorkingDir();
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

private:
  TempDir dir_;
  std::filesystem::path previous_;
};

} // namespace vorrin::test
