// Checks of the built expanders themselves, made once per build: each carries its own
// length, and a Windows expander is a console program for its machine that needs nothing
// but system DLLs (so that it runs on a clean Windows), lets the system load it anywhere
// and never execute its data, and stays within its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process/build_check_list.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"

namespace vorrin::test {

BuildCheckList& SharedBuildCheckList() {
  static BuildCheckList list;
  return list;
}

namespace {

std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsSystemDll(const std::string& name) {
  static const std::array<std::string, 5> kAllowed = {"kernel32.dll", "shell32.dll", "user32.dll",
                                                      "advapi32.dll", "msvcrt.dll"};
  const std::string lower = Lower(name);
  return lower.starts_with("api-ms-win-") ||
         std::find(kAllowed.begin(), kAllowed.end(), lower) != kAllowed.end();
}

// The DLLs of the import table, as objdump lists them.
std::vector<std::string> ImportedDlls(const std::filesystem::path& exe, WindowsMachine machine) {
  const char* objdump = machine == WindowsMachine::I386 ? "i686-w64-mingw32-objdump"
                                                        : "x86_64-w64-mingw32-objdump";
  const std::string command = std::string(objdump) + " -p " + ShellQuote(exe);
  const RunResult run = RunShell(command, std::filesystem::current_path());
  if (run.exit_code != 0) {
    ADD_FAILURE() << command << " failed:\n" << run.out << run.err;
    return {};
  }
  std::vector<std::string> dlls;
  std::istringstream lines(run.out);
  const std::string marker = "DLL Name: ";
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(marker);
    if (at != std::string::npos) dlls.push_back(line.substr(at + marker.size()));
  }
  return dlls;
}

TEST(BuildChecks, StampedLengthIsTheFileLength) {
  const BuildCheckList& list = SharedBuildCheckList();
  std::vector<std::filesystem::path> paths = list.stamped;
  for (const auto& exe : list.windows) paths.push_back(exe.path);
  ASSERT_FALSE(paths.empty()) << "name the expanders to check on the command line";

  const std::string tag = "<VorrinCore>";
  for (const auto& path : paths) {
    SCOPED_TRACE(path.string());
    const std::string bytes = ReadFileBytes(path);
    const auto at = bytes.find(tag);
    ASSERT_NE(at, std::string::npos) << "no length record";
    ASSERT_EQ(bytes.find(tag, at + 1), std::string::npos) << "more than one length record";
    EXPECT_EQ(LittleEndianAt(bytes, at + tag.size(), 4), bytes.size());
  }
}

// What the checks read of a PE file's headers.
struct PeHeaders {
  std::uint32_t machine = 0;
  std::uint32_t characteristics = 0;
  std::uint32_t magic = 0; // of the optional header: PE32 or PE32+
  std::uint32_t subsystem = 0;
  std::uint32_t dll_characteristics = 0;
  std::uint32_t relocations_size = 0; // the base relocation directory's
  std::uint32_t resources_rva = 0;     // the resource directory's
  struct Section {
    std::string name;
    std::uint32_t characteristics;
    std::uint32_t rva, raw_size, raw_offset;
  };
  std::vector<Section> sections;
};

constexpr std::uint32_t kPe32 = 0x10B, kPe32Plus = 0x20B;
constexpr std::uint32_t kConsoleSubsystem = 3;
constexpr std::uint32_t kRelocationsStripped = 0x0001;
constexpr std::uint32_t kDynamicBase = 0x0040, kNxCompatible = 0x0100, kNoSeh = 0x0400;
constexpr std::uint32_t kExecutable = 0x20000000, kWritable = 0x80000000;

// Fails the test (and returns false) when the file has no sound PE headers.
bool ReadPeHeaders(const std::string& bytes, PeHeaders& out) {
  if (bytes.size() < 0x40 || bytes.substr(0, 2) != "MZ") {
    ADD_FAILURE() << "no MZ header";
    return false;
  }
  const std::size_t pe = LittleEndianAt(bytes, 0x3C, 4);
  if (pe + 24 > bytes.size() || bytes.substr(pe, 4) != std::string("PE\0\0", 4)) {
    ADD_FAILURE() << "no PE header";
    return false;
  }
  out.machine = LittleEndianAt(bytes, pe + 4, 2);
  const std::size_t section_count = LittleEndianAt(bytes, pe + 6, 2);
  const std::size_t optional_size = LittleEndianAt(bytes, pe + 20, 2);
  out.characteristics = LittleEndianAt(bytes, pe + 22, 2);
  const std::size_t optional = pe + 24;
  out.magic = LittleEndianAt(bytes, optional, 2);
  if (out.magic != kPe32 && out.magic != kPe32Plus) {
    ADD_FAILURE() << "unknown optional header " << out.magic;
    return false;
  }
  out.subsystem = LittleEndianAt(bytes, optional + 68, 2);
  out.dll_characteristics = LittleEndianAt(bytes, optional + 70, 2);
  const std::size_t directory = optional + (out.magic == kPe32 ? 96 : 112);
  out.relocations_size = LittleEndianAt(bytes, directory + 5 * 8 + 4, 4);
  out.resources_rva = LittleEndianAt(bytes, directory + 2 * 8, 4);
  const std::size_t table = optional + optional_size;
  for (std::size_t i = 0; i < section_count; ++i) {
    const std::size_t at = table + 40 * i;
    std::string name = bytes.substr(at, 8);
    name.erase(name.find_last_not_of('\0') + 1);
    out.sections.push_back({name, LittleEndianAt(bytes, at + 36, 4), LittleEndianAt(bytes, at + 12, 4),
                            LittleEndianAt(bytes, at + 16, 4), LittleEndianAt(bytes, at + 20, 4)});
  }
  return true;
}

TEST(BuildChecks, WindowsExpandersAreConsoleProgramsForTheirMachine) {
  const BuildCheckList& list = SharedBuildCheckList();
  if (list.windows.empty()) GTEST_SKIP() << "no Windows expanders named";
  for (const auto& exe : list.windows) {
    SCOPED_TRACE(exe.path.string());
    PeHeaders headers;
    if (!ReadPeHeaders(ReadFileBytes(exe.path), headers)) continue;
    EXPECT_EQ(headers.machine, static_cast<std::uint32_t>(exe.machine));
    EXPECT_EQ(headers.magic, exe.machine == WindowsMachine::I386 ? kPe32 : kPe32Plus);
    EXPECT_EQ(headers.subsystem, kConsoleSubsystem);
  }
}

// ASLR and DEP: relocations kept so the system may load the program anywhere, and no
// section that could be both written and executed.
TEST(BuildChecks, WindowsExpandersLoadAnywhereAndNeverRunTheirData) {
  const BuildCheckList& list = SharedBuildCheckList();
  if (list.windows.empty()) GTEST_SKIP() << "no Windows expanders named";
  for (const auto& exe : list.windows) {
    SCOPED_TRACE(exe.path.string());
    PeHeaders headers;
    if (!ReadPeHeaders(ReadFileBytes(exe.path), headers)) continue;
    EXPECT_EQ(headers.dll_characteristics & kDynamicBase, kDynamicBase) << "DYNAMIC_BASE not set";
    EXPECT_EQ(headers.dll_characteristics & kNxCompatible, kNxCompatible) << "NX_COMPAT not set";
    EXPECT_EQ(headers.characteristics & kRelocationsStripped, 0u) << "relocations stripped";
    EXPECT_GT(headers.relocations_size, 0u) << "no relocations";
    EXPECT_TRUE(std::any_of(headers.sections.begin(), headers.sections.end(),
                            [](const PeHeaders::Section& s) { return s.name == ".reloc"; }))
        << "no relocation section";
    for (const auto& section : headers.sections)
      EXPECT_NE(section.characteristics & (kExecutable | kWritable), kExecutable | kWritable)
          << section.name << " is both writable and executable";
  }
}

// The file offset of `rva`, in the section that holds it; npos when none does.
std::size_t FileOffsetOf(const PeHeaders& headers, std::uint32_t rva) {
  for (const auto& section : headers.sections)
    if (rva >= section.rva && rva < section.rva + section.raw_size) return section.raw_offset + (rva - section.rva);
  return std::string::npos;
}

// The manifest among the resources (type 24, the first entry of each level below it);
// empty when there is none.
std::string ManifestOf(const std::string& bytes, const PeHeaders& headers) {
  const std::size_t root = FileOffsetOf(headers, headers.resources_rva);
  if (headers.resources_rva == 0 || root == std::string::npos) return {};
  std::size_t directory = root;
  for (const std::uint32_t wanted : {24u, 0u, 0u}) {
    const std::size_t count = LittleEndianAt(bytes, directory + 12, 2) + LittleEndianAt(bytes, directory + 14, 2);
    std::uint32_t target = 0;
    for (std::size_t i = 0; i < count && target == 0; ++i) {
      const std::size_t entry = directory + 16 + 8 * i;
      if (wanted == 0 || LittleEndianAt(bytes, entry, 4) == wanted) target = LittleEndianAt(bytes, entry + 4, 4);
    }
    if (target == 0) return {};
    directory = root + (target & 0x7FFFFFFFu);
    if ((target & 0x80000000u) == 0) break; // a data entry
  }
  const std::size_t data = FileOffsetOf(headers, LittleEndianAt(bytes, directory, 4));
  if (data == std::string::npos) return {};
  return bytes.substr(data, LittleEndianAt(bytes, directory + 4, 4));
}

// Started by a double click, the program runs with the rights of whoever started it: the
// system neither guesses from its name that it installs something and asks to elevate it,
// nor redirects its writes (virtualization), and knows which systems it is made for. The
// 32-bit one takes no exception handlers from the stack.
TEST(BuildChecks, WindowsExpandersCarryTheirManifestAndRunAsInvoker) {
  const BuildCheckList& list = SharedBuildCheckList();
  if (list.windows.empty()) GTEST_SKIP() << "no Windows expanders named";
  for (const auto& exe : list.windows) {
    SCOPED_TRACE(exe.path.string());
    const std::string bytes = ReadFileBytes(exe.path);
    PeHeaders headers;
    if (!ReadPeHeaders(bytes, headers)) continue;
    const std::string manifest = ManifestOf(bytes, headers);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-4fd50a15a9a1}\"/>"), std::string::npos);
    EXPECT_EQ(manifest.find("autoElevate"), std::string::npos);
    if (exe.machine == WindowsMachine::I386) {
      EXPECT_EQ(headers.dll_characteristics & kNoSeh, kNoSeh) << "NO_SEH not set";
    }
  }
}

// The shipped program replaces an older one of 19,968 bytes; it is to stay below it by a
// 512-byte step at least.
TEST(BuildChecks, WindowsExpandersStayWithinTheirSize) {
  const BuildCheckList& list = SharedBuildCheckList();
  if (list.windows.empty()) GTEST_SKIP() << "no Windows expanders named";
  for (const auto& exe : list.windows) {
    SCOPED_TRACE(exe.path.string());
    const std::uintmax_t limit = exe.machine == WindowsMachine::I386 ? 19456 : 22528;
    EXPECT_LE(std::filesystem::file_size(exe.path), limit);
  }
}

TEST(BuildChecks, WindowsExpandersImportOnlySystemDlls) {
  const BuildCheckList& list = SharedBuildCheckList();
  if (list.windows.empty()) GTEST_SKIP() << "no Windows expanders named";
  for (const auto& exe : list.windows) {
    SCOPED_TRACE(exe.path.string());
    const std::vector<std::string> dlls = ImportedDlls(exe.path, exe.machine);
    EXPECT_TRUE(std::any_of(dlls.begin(), dlls.end(),
                            [](const std::string& dll) { return Lower(dll) == "kernel32.dll"; }))
        << "no import table found";
    for (const auto& dll : dlls) EXPECT_TRUE(IsSystemDll(dll)) << "imports " << dll;
  }
}

// vorrin.exe is one file that runs on a clean x86_64 Windows: a console program that
// imports system DLLs alone (its C++ run-time and thread library are inside), loads
// anywhere, never runs its data, and carries its manifest: as invoker, long paths.
TEST(BuildChecks, WindowsToolIsOneConsoleProgramOnSystemDllsAlone) {
  const BuildCheckList& list = SharedBuildCheckList();
  if (list.windows_tools.empty()) GTEST_SKIP() << "no Windows tool named";
  for (const auto& exe : list.windows_tools) {
    SCOPED_TRACE(exe.string());
    const std::string bytes = ReadFileBytes(exe);
    PeHeaders headers;
    if (!ReadPeHeaders(bytes, headers)) continue;
    EXPECT_EQ(headers.machine, static_cast<std::uint32_t>(WindowsMachine::Amd64));
    EXPECT_EQ(headers.magic, kPe32Plus);
    EXPECT_EQ(headers.subsystem, kConsoleSubsystem);
    EXPECT_EQ(headers.dll_characteristics & kDynamicBase, kDynamicBase) << "DYNAMIC_BASE not set";
    EXPECT_EQ(headers.dll_characteristics & kNxCompatible, kNxCompatible) << "NX_COMPAT not set";
    EXPECT_EQ(headers.characteristics & kRelocationsStripped, 0u) << "relocations stripped";
    EXPECT_GT(headers.relocations_size, 0u) << "no relocations";
    for (const auto& section : headers.sections)
      EXPECT_NE(section.characteristics & (kExecutable | kWritable), kExecutable | kWritable)
          << section.name << " is both writable and executable";
    const std::string manifest = ManifestOf(bytes, headers);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    const std::vector<std::string> dlls = ImportedDlls(exe, WindowsMachine::Amd64);
    EXPECT_TRUE(std::any_of(dlls.begin(), dlls.end(),
                            [](const std::string& dll) { return Lower(dll) == "kernel32.dll"; }))
        << "no import table found";
    for (const auto& dll : dlls) {
      EXPECT_TRUE(IsSystemDll(dll)) << "imports " << dll;
      // Nothing of the window system: loading it would cost every start of a console tool
      // more than most of its commands take.
      EXPECT_TRUE(Lower(dll) != "shell32.dll" && Lower(dll) != "user32.dll") << "imports " << dll;
    }
  }
}

} // namespace
} // namespace vorrin::test
