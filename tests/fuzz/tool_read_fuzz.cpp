// Any bytes as a self-extracting file, given to the archive tool's own command line as a
// user would: `list`, `list --json` and `test`, with the seed archives' password in a file.
// The tool must find the archive or say there is none, and either read it all or stop with
// a clear error: exit code 0 or 1 (damaged, cut short, not found, wrong password), never a
// crash or an escaped exception. The three commands read the same archive and so agree; a
// listing that succeeds is complete JSON; and the archive found is found again at the
// offset the listing gives.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct Files {
  std::filesystem::path folder;
  std::string archive;
  std::string password;
};

const Files& TheFiles() {
  static const Files files = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorrin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Files f;
    f.folder = pattern;
    f.archive = (f.folder / "archive.exe").string();
    f.password = (f.folder / "password").string();
    std::ofstream(f.password) << kSeedPassword << '\n';
    std::atexit([] { std::filesystem::remove_all(TheFiles().folder); });
    return f;
  }();
  return files;
}

// Runs the tool; its standard output is returned, its messages dropped.
int Run(std::vector<std::string> args, std::string& output) {
  static NullBuffer null;
  std::ostringstream captured;
  std::streambuf* const out = std::cout.rdbuf(captured.rdbuf());
  std::streambuf* const err = std::cerr.rdbuf(&null);
  args.insert(args.begin(), "vorrin");
  const int code = RunCommandLine(std::move(args));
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
  const Files& files = TheFiles();
  {
    std::ofstream out(files.archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good());
  }
  const std::vector<std::string> reading = {files.archive, "--password-file", files.password};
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
