// The wine session of a test run: one private prefix with a persistent wine server, so that
// each run of a Windows program finds wine started already. The 32-bit programs run in the
// same 64-bit prefix, by one of two routes: the 32-bit wine loader itself, where the kernel
// runs 32-bit programs, or else that loader inside qemu-i386.
//
// Under ctest a setup fixture starts the session and a cleanup fixture stops it, also after
// a test that timed out (tests/CMakeLists.txt); the tests find it through the environment
// variable VORRIN_WINE_SESSION. A test program run by itself starts its own session on
// first use and stops it when its run ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

namespace vorrin::test {

inline constexpr const char* kWineLoader = "/usr/lib/wine/wine64";
inline constexpr const char* kWine32Loader = "/usr/lib/wine/wine";
inline constexpr const char* kWineServer = "/usr/lib/wine/wineserver";
inline constexpr const char* kWineSessionVariable = "VORRIN_WINE_SESSION";

// How this machine runs 32-bit Windows programs.
enum class Wine32Route {
  Kernel,   // the kernel runs the 32-bit loader
  Emulated, // it does not ("Exec format error"): the loader runs inside qemu-i386
};
Wine32Route DetectWine32Route();
const char* NameOf(Wine32Route route);

class WinePrefix {
public:
  static WinePrefix& Shared();

  // The assignments that start wine in this session quietly: no window, no debug output,
  // no offer to install Mono or Gecko, no menu entries. Ends with a blank. Starts the
  // session on first use when none was given; throws std::runtime_error when that fails.
  std::string Environment();

  // The command that starts a 64-bit or a 32-bit Windows program, ending with a blank.
  static std::string Loader64();
  static std::string Loader32();

  // Makes the prefix in `folder`, starts its persistent server and boots it; prepares its
  // 32-bit half too when the 32-bit loader is installed. Throws std::runtime_error, with
  // wine's own output, when that fails.
  static void StartSession(const std::filesystem::path& folder);
  // Ends the session's server and every wine process in it, waits for them, and removes the
  // prefix (its drive links are removed, never followed). The log stays in the folder.
  static void StopSession(const std::filesystem::path& folder);

  // Stops the session this program started itself; nothing for one given from outside.
  void ShutDown();

private:
  WinePrefix() = default;
  static std::string EnvironmentFor(const std::filesystem::path& folder);
  static void StartIn(const std::filesystem::path& folder);

  std::filesystem::path folder_;
  std::unique_ptr<TempDir> own_folder_; // a session started by this program
};

// Registered by a test program so that a session it started is stopped when its run ends.
class WinePrefixEnvironment : public ::testing::Environment {
public:
  void TearDown() override { WinePrefix::Shared().ShutDown(); }
};

} // namespace vorrin::test
