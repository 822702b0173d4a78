// Any bytes as a self-extracting file, given to the archive tool's own command line as a
// user would: `list`, `list --json` and `test`, with the seed archives' password in a file.
// The tool must find the archive or say there is none, and either read it all or stop with
// a clear error: exit code 0 or 1 (damaged, cut short, not found, wrong password), never a
// crash or an escaped exception. The three commands read the same archive and so agree; a
// listing that succeeds is complete JSON; and the archive found is found again at the
// offset the listing gives.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fuzz/fuzz_support.hpp"
#include "tool/command_line.hpp"

namespace vorrin::fuzz {
namespace {

class NullBuffer final : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
};

// A file held in memory, named by a path the tool can open: nothing to clean up, and the
// same name in every run (a name that changed from run to run would lead the tool down
// other paths as it prints it).
class MemoryFile {
public:
  MemoryFile() : fd_(memfd_create("vorrin-fuzz", 0)) {
    if (fd_ < 0) std::abort();
  }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  void Fill(const void* data, std::size_t size) const {
    if (ftruncate(fd_, 0) != 0) std::abort();
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }

private:
  int fd_;
};

// Runs the tool; its standard output is returned, its messages dropped.
int Run(std::vector<std::string> args, std::string& output) {
  static NullBuffer null;
  std::ostringstream captured;
  std::streambuf* const out = std::cout.rdbuf(captured.rdbuf());
  std::streambuf* const err = std::cerr.rdbuf(&null);
  args.insert(args.begin(), "vorrin");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const int code = RunCommandLine(static_cast<int>(argv.size()), argv.data());
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
  output = captured.str();
  return code;
}

} // namespace
} // namespace vorrin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorrin::fuzz;
  using nlohmann::json;
  static const MemoryFile archive, password;
  static const bool password_written = (password.Fill(kSeedPassword.data(), kSeedPassword.size()), true);
  (void)password_written;
  archive.Fill(data, size);
  const std::vector<std::string> reading = {archive.path(), "--password-file", password.path()};
  auto with = [&](std::vector<std::string> front) {
    front.insert(front.end(), reading.begin(), reading.end());
    return front;
  };

  std::string text, listing, tested;
  const int list_code = Run(with({"list"}), text);
  const int json_code = Run(with({"list", "--json"}), listing);
  const int test_code = Run(with({"test", "-q"}), tested);
  FUZZ_CHECK(list_code == 0 || list_code == 1);
  FUZZ_CHECK(json_code == list_code);
  FUZZ_CHECK(test_code == list_code);
  if (list_code != 0) return 0;

  const json document = json::parse(listing, nullptr, false);
  FUZZ_CHECK(!document.is_discarded());
  FUZZ_CHECK(document.contains("members") && document["members"].is_array());
  FUZZ_CHECK(document.contains("offset") && document["offset"].is_number_integer());
  const auto offset = document["offset"].get<std::int64_t>();
  FUZZ_CHECK(offset >= 0 && static_cast<std::size_t>(offset) < size);
  std::string again;
  FUZZ_CHECK(Run(with({"test", "-q", "--offset", std::to_string(offset)}), again) == 0);
  return 0;
}
