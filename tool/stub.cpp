/*
 * Turns an expander choice into the program bytes placed before an archive. LoadStub resolves
 * names and aliases through KnownStubNamed and prefers a copy embedded in the tool; otherwise it
 * finds the file with FindStubFile or takes the path as given. It then reads the file, looks for a
 * length record that names either the whole size or a signed program's shorter size, cuts the
 * signature with DropSignature, and refuses a program whose headers end anywhere but its last
 * byte. SystemOfProgram and SystemOfFile tell POSIX from Windows programs by the first four bytes.
 */
#include "tool/stub.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "archive/program_end.hpp"
#include "container/certificate_table.hpp"
#include "container/length_record.hpp"
#include "platform/tool_support.hpp"
#include "tool/embedded_expanders.hpp"
#include "tool/named_input.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

struct KnownStub {
  const char* name;
  const char* in_build_tree; // relative to the tool's folder
  const char* in_install_tree;
  const char* preset;
};

// Each entry's paths are taken from the tool's own folder and normalized: a tool in build/<preset>
// finds win32 at build/win32/expander.exe.
constexpr KnownStub kKnownStubs[] = {
    {"native", "expander", "../share/vorrin/expander", "native"},
    {"win32", "../win32/expander.exe", "../share/vorrin/expander-win32.exe", "win32"},
    {"win64", "../win64/expander.exe", "../share/vorrin/expander-win64.exe", "win64"},
};

// Other names of the known expanders, taken as theirs.
struct StubAlias {
  const char* alias;
  const char* name;
};
constexpr StubAlias kStubAliases[] = {{"linux", "native"}, {"windows", "win32"}};

constexpr const char* kStubChoices =
    "choose win32 (the default; also windows), win64, native (also linux), or the path of an expander program";

constexpr std::size_t kLargestProgram = 0x7FFFFFFF;

// Only ASCII letters are lowered; other bytes stay as they are.
std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The known expander that `choice` names, in any case, or none.
const KnownStub* KnownStubNamed(const std::string& choice) {
  std::string name = Lowered(choice);
  // An alias is replaced by its name before the known names are compared, so "LINUX" gives the
  // native entry.
  for (const StubAlias& alias : kStubAliases)
    if (name == alias.alias) name = alias.name;
  for (const KnownStub& known : kKnownStubs)
    if (name == known.name) return &known;
  return nullptr;
}

// Leaves out the signature that follows the program's first `length` bytes, if that is all
// that follows them.
bool DropSignature(std::vector<std::uint8_t>& bytes, std::uint32_t length) {
  BytesReader reader(bytes);
  // The limit keeps both sizes within the int32_t casts below.
  if (bytes.size() > kLargestProgram || length > bytes.size()) return false;
  const auto table = FindCertificateTable(reader);
  // The entry to be cleared must lie within the bytes kept, or clearing it would write past the
  // cut.
  if (!table || !OnlySignatureFollows(reader, static_cast<std::int32_t>(length), static_cast<std::int32_t>(bytes.size())) ||
      static_cast<std::uint32_t>(table->entry_position) + 8 > length)
    return false;
  bytes.resize(length);
  // Clears the eight-byte header entry for the certificate table, inside the kept bytes.
  std::fill_n(bytes.begin() + table->entry_position, 8, std::uint8_t{0});
  return true;
}

// An archive is read where the program in front ends by its own headers: a program whose
// headers end elsewhere would make a file whose archive nothing finds.
void RefuseArchiveNotWhereProgramEnds(const Stub& stub) {
  BytesReader reader(stub.bytes);
  const auto length = static_cast<std::int64_t>(stub.bytes.size());
  const std::optional<std::int64_t> end = ProgramEnd(reader, length);
  // An end that is unknown or differs from the file's size is refused; for a 100-byte file whose
  // headers end at byte 90, the message names byte 90.
  if (end == length) return;
  throw ToolError(TextOf(stub.path) + ": not an expander program (" +
                  (end ? "its headers end at byte " + std::to_string(*end) + ", not at its end, where the archive goes"
                       : std::string("no Windows (PE) or Linux (ELF) program headers that say where it ends")) +
                  ")");
}

} // namespace

fs::path FindStubFile(const std::string& name, const fs::path& folder) {
  const auto known = std::find_if(std::begin(kKnownStubs), std::end(kKnownStubs),
                                  [&](const KnownStub& k) { return name == k.name; });
  // Only exact names match here; LoadStub passes the resolved name, and anything else is treated
  // as a path.
  if (known == std::end(kKnownStubs)) return PathOf(name);
  // A build tree is where CMake left its cache; anywhere else the tool is installed, and
  // looks only where an installation keeps the expanders.
  std::error_code ec;
  // An error while checking counts as no cache, so the tool is taken as installed.
  const bool built_here = fs::exists(folder / "CMakeCache.txt", ec);
  const fs::path candidate = (folder / (built_here ? known->in_build_tree : known->in_install_tree)).lexically_normal();
  if (fs::is_regular_file(candidate, ec)) return candidate;
  if (built_here)
    throw ToolError(std::string("the ") + known->name + " expander is not built (looked for " + TextOf(candidate) +
                    "); build it with: cmake --preset " + known->preset + " && cmake --build --preset " +
                    known->preset);
  throw ToolError(std::string("the ") + known->name + " expander is not installed (looked for " +
                  TextOf(candidate) + "); choose another with --stub");
}

ExpanderSystem SystemOfProgram(std::span<const std::uint8_t> start) {
  static constexpr std::uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  // Fewer than four bytes, as from an empty or unreadable file, give Windows.
  const bool elf = start.size() >= sizeof kElf && std::equal(std::begin(kElf), std::end(kElf), start.begin());
  return elf ? ExpanderSystem::Posix : ExpanderSystem::Windows;
}

ExpanderSystem SystemOfFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  char start[4] = {};
  in.read(start, sizeof start);
  return SystemOfProgram(std::span(reinterpret_cast<const std::uint8_t*>(start), static_cast<std::size_t>(in.gcount())));
}

Stub LoadStub(const std::string& choice) {
  Stub stub;
  stub.path = PathOf(choice);
  if (const KnownStub* known = KnownStubNamed(choice)) {
    const std::span<const std::uint8_t> carried = EmbeddedExpander(known->name);
    // With no embedded bytes, the file is looked for beside the tool instead.
    if (!carried.empty()) {
      // Stamped at its build and checked there: taken as it is.
      stub.bytes.assign(carried.begin(), carried.end());
      stub.system = SystemOfProgram(stub.bytes);
      stub.embedded = true;
      return stub;
    }
    stub.path = FindStubFile(known->name, PathOf(platform::ToolExecutablePath()).parent_path());
  } else {
    std::error_code ec;
    if (!fs::exists(stub.path, ec))
      throw ToolError("--stub " + choice + ": no such expander or file; " + kStubChoices);
  }
  const std::string bytes = ReadNamedFile(TextOf(stub.path), "expander program", kLargestProgram,
                                          "larger than an expander program can be (the whole self-extracting "
                                          "file stays below 2 GiB)");
  stub.bytes.assign(bytes.begin(), bytes.end());
  // Each search resumes one byte past the last record found, so the records are tried in file
  // order until one fits.
  for (auto record = FindLengthRecord(stub.bytes); record;
       record = FindLengthRecord(stub.bytes, record->position + 1)) {
    const bool whole = record->length == stub.bytes.size();
    // A record naming a smaller length marks a signed program, and it must lie before that length
    // to survive the cut. Example: a 50000-byte file with a record at 1000 naming 48000 is cut to
    // 48000 bytes if DropSignature accepts it.
    if (whole || (record->position < record->length && DropSignature(stub.bytes, record->length))) {
      stub.signature_dropped = !whole;
      stub.system = SystemOfProgram(stub.bytes);
      RefuseArchiveNotWhereProgramEnds(stub);
      return stub;
    }
  }
  throw ToolError(TextOf(stub.path) +
                  ": not an expander program (no length record that matches its size)");
}

} // namespace vorrin
