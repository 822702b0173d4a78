/*
 * TempDir makes a uniquely named folder under the system temporary folder and removes it
 * recursively when destroyed. WorkingDir owns one and makes it the current directory, restoring
 * the previous one when destroyed.
 */
#include "tests/support/temp_dir.hpp"

#include <atomic>
#include <random>
#include <system_error>

namespace vorrin::test {

TempDir::TempDir(const std::string& tag) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    // A random value plus a process-wide counter; the loop retries until a new folder is created.
    auto candidate = base / (tag + "-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Uses the error_code overload so the destructor never throws.
  std::filesystem::remove_all(path_, ec);
}

// dir_ is declared first, so the folder exists before the current path is read and changed.
WorkingDir::WorkingDir(const std::string& tag) : dir_(tag), previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.path());
}

WorkingDir::~WorkingDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

} // namespace vorrin::test
