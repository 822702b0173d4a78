// The path the launch hands to the shell: the name in the current folder, whole, or
// nothing at all.
#include <gtest/gtest.h>

#include <string>

#include "platform/launch_path.hpp"

namespace {

struct JoinCase {
  std::string folder;
  std::string name;
  std::size_t capacity;
  std::string joined; // empty: nothing to launch
};

TEST(LaunchPath, IsTheNameInTheCurrentFolder) {
  const JoinCase cases[] = {
      {"C:\\Users\\\xD0\xB4\xD0\xBE\xD0\xBC", "MyApp\\setup.bat", 64, "C:\\Users\\\xD0\xB4\xD0\xBE\xD0\xBC\\MyApp\\setup.bat"},
      {"C:\\", "setup.exe", 64, "C:\\setup.exe"},                      // a drive's root ends with its separator
      {"\\\\host\\share\\d", "a b.exe", 64, "\\\\host\\share\\d\\a b.exe"}, // blanks stay, unquoted
      {"C:\\d", "setup.exe", 15, "C:\\d\\setup.exe"},                  // just fits, with its zero
      {"C:\\d", "setup.exe", 14, ""},                                  // one short: never cut
      {"C:\\d", "", 64, ""},
      {"", "setup.exe", 64, ""},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.folder + " + " + c.name);
    std::string out(64, '#');
    out.replace(0, c.folder.size(), c.folder);
    const std::size_t length = platform::JoinLaunchPath(out.data(), c.capacity, c.folder.size(), c.name.c_str(), '\\');
    if (c.joined.empty()) {
      EXPECT_EQ(length, 0u);
      continue;
    }
    EXPECT_EQ(length, c.joined.size());
    EXPECT_EQ(std::string(out.c_str()), c.joined);
  }
}

} // namespace
