#include "tool/stub.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "container/certificate_table.hpp"
#include "container/length_record.hpp"
#include "platform/tool_support.hpp"
#include "tool/named_input.hpp"
#include "tool/tool_error.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

struct KnownStub {
  const char* name;
  const char* in_build_tree; // relative to the tool's folder
  const char* in_install_tree;
  const char* preset;
};

constexpr KnownStub kKnownStubs[] = {
    {"native", "expander", "../share/vorrin/expander", "native"},
    {"win32", "../win32/expander.exe", "../share/vorrin/expander-win32.exe", "win32"},
    {"win64", "../win64/expander.exe", "../share/vorrin/expander-win64.exe", "win64"},
};

constexpr std::size_t kLargestProgram = 0x7FFFFFFF;

// Leaves out the signature that follows the program's first `length` bytes, if that is all
// that follows them.
bool DropSignature(std::vector<std::uint8_t>& bytes, std::uint32_t length) {
  BytesReader reader(bytes);
  if (bytes.size() > kLargestProgram || length > bytes.size()) return false;
  const auto table = FindCertificateTable(reader);
  if (!table || !OnlySignatureFollows(reader, static_cast<std::int32_t>(length), static_cast<std::int32_t>(bytes.size())) ||
      static_cast<std::uint32_t>(table->entry_position) + 8 > length)
    return false;
  bytes.resize(length);
  std::fill_n(bytes.begin() + table->entry_position, 8, std::uint8_t{0});
  return true;
}

fs::path FindKnownStub(const KnownStub& known) {
  const fs::path folder = fs::path(platform::ToolExecutablePath()).parent_path();
  // A build tree is where CMake left its cache; anywhere else the tool is installed, and
  // looks only where an installation keeps the expanders.
  std::error_code ec;
  const bool built_here = fs::exists(folder / "CMakeCache.txt", ec);
  const fs::path candidate = (folder / (built_here ? known.in_build_tree : known.in_install_tree)).lexically_normal();
  if (fs::is_regular_file(candidate, ec)) return candidate;
  if (built_here)
    throw ToolError(std::string("the ") + known.name + " expander is not built (looked for " + candidate.string() +
                    "); build it with: cmake --preset " + known.preset + " && cmake --build --preset " +
                    known.preset);
  throw ToolError(std::string("the ") + known.name + " expander is not installed (looked for " +
                  candidate.string() + "); choose another with --stub");
}

} // namespace

ExpanderSystem SystemOfProgram(std::span<const std::uint8_t> start) {
  static constexpr std::uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  const bool elf = start.size() >= sizeof kElf && std::equal(std::begin(kElf), std::end(kElf), start.begin());
  return elf ? ExpanderSystem::Posix : ExpanderSystem::Windows;
}

ExpanderSystem SystemOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char start[4] = {};
  in.read(start, sizeof start);
  return SystemOfProgram(std::span(reinterpret_cast<const std::uint8_t*>(start), static_cast<std::size_t>(in.gcount())));
}

Stub LoadStub(const std::string& choice) {
  Stub stub;
  stub.path = choice;
  for (const KnownStub& known : kKnownStubs)
    if (choice == known.name) stub.path = FindKnownStub(known);
  const std::string bytes = ReadNamedFile(stub.path.string(), "expander program", kLargestProgram,
                                          "larger than an expander program can be (the whole self-extracting "
                                          "file stays below 2 GiB)");
  stub.bytes.assign(bytes.begin(), bytes.end());
  for (auto record = FindLengthRecord(stub.bytes); record;
       record = FindLengthRecord(stub.bytes, record->position + 1)) {
    const bool whole = record->length == stub.bytes.size();
    if (whole || (record->position < record->length && DropSignature(stub.bytes, record->length))) {
      stub.signature_dropped = !whole;
      stub.system = SystemOfProgram(stub.bytes);
      return stub;
    }
  }
  throw ToolError(stub.path.string() +
                  ": not an expander program (no length record that matches its size)");
}

} // namespace vorrin
