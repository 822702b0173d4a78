// vorrin create OUTPUT INPUT...: everything is checked (inputs, names, sizes, program,
// comment, launch name, password) before the first byte is written.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tool/archive_writer.hpp"
#include "tool/command_options.hpp"
#include "tool/messages.hpp"
#include "tool/password_source.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

std::string CommentOf(const CreateOptions& options, const NameEncoding& encoding) {
  std::string text;
  std::string origin = "--comment";
  if (options.comment_file) {
    origin = *options.comment_file;
    std::ifstream in(*options.comment_file, std::ios::binary);
    if (!in) throw ToolError(origin + ": cannot open the comment file");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (options.comment) {
    text = *options.comment;
  }
  std::string coded;
  if (!encoding.ToArchive(text, coded))
    throw ToolError(origin + ": the comment cannot be written in " + encoding.code_page());
  if (coded.find('\0') != std::string::npos)
    throw ToolError(origin + ": the comment holds a zero byte");
  return coded;
}

std::string LaunchNameOf(const CreateOptions& options, const NameEncoding& encoding, ExpanderSystem system,
                         const std::vector<PlannedMember>& members) {
  if (!options.launch) return {};
  std::string stored;
  try {
    stored = StoredNameOf(*options.launch, encoding, system);
  } catch (const ToolError&) {
    stored.clear();
  }
  const auto member = std::find_if(members.begin(), members.end(), [&](const PlannedMember& m) {
    return !m.input.folder && m.name == stored;
  });
  if (member == members.end()) throw ToolError("--launch " + *options.launch + ": names no file in the archive");
  // The Windows shell takes a name without an extension for a program to look for, by
  // appending the extensions it runs.
  const std::string_view leaf = std::string_view(stored).substr(stored.rfind('\\') + 1);
  if (system == ExpanderSystem::Windows && leaf.find('.') == std::string_view::npos)
    throw ToolError("--launch " + *options.launch +
                    ": has no extension, so Windows would look for programs by that name instead");
  return stored;
}

std::optional<std::string> PasswordOf(const CreateOptions& options) {
  if (options.password_file) return PasswordFromFile(*options.password_file);
  if (options.ask_password) return AskNewPassword();
  return std::nullopt;
}

bool HasNonAscii(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// SOURCE_DATE_EPOCH, when set: seconds since 1970-01-01 UTC, as a Windows file time.
std::optional<std::uint64_t> LatestTimeFromEnvironment() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr) return std::nullopt;
  constexpr std::uint64_t kUnixEpoch = 116444736000000000;
  constexpr std::uint64_t kTicksPerSecond = 10000000;
  constexpr std::uint64_t kMostSeconds = (UINT64_MAX - kUnixEpoch) / kTicksPerSecond;
  std::uint64_t seconds = 0;
  const std::string_view digits(text);
  bool valid = !digits.empty();
  for (const char c : digits) {
    if (c < '0' || c > '9' || seconds > (kMostSeconds - static_cast<unsigned>(c - '0')) / 10) {
      valid = false;
      break;
    }
    seconds = seconds * 10 + static_cast<unsigned>(c - '0');
  }
  if (!valid)
    throw ToolError(std::string("SOURCE_DATE_EPOCH=") + text + ": not a number of seconds since 1970");
  return kUnixEpoch + seconds * kTicksPerSecond;
}

std::string Percent(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? "-" : std::to_string(part * 100 / whole) + "%";
}

} // namespace

int RunCreate(const CreateOptions& options) {
  const Stub stub = LoadStub(options.stub);
  if (stub.signature_dropped)
    PrintWarning(options, stub.path.string() +
                              ": the expander is signed; its signature is left out, as it would not hold "
                              "for the new file (sign the self-extracting file instead)");
  const NameEncoding encoding(options.name_encoding.empty() ? DefaultCodePage(stub.system) : options.name_encoding);
  const std::optional<std::uint64_t> latest_time = LatestTimeFromEnvironment();
  std::vector<InputEntry> inputs = CollectInputs(options.inputs, {options.excludes, options.output},
                                                 [&](const std::string& line) { PrintWarning(options, line); });
  const std::vector<PlannedMember> members =
      PlanMembers(std::move(inputs), encoding, stub.system, [](const std::string& line) { PrintError(line); });
  if (members.empty()) throw ToolError(options.output + ": nothing to pack");
  ArchiveContents contents;
  contents.comment = CommentOf(options, encoding);
  contents.launch_name = LaunchNameOf(options, encoding, stub.system, members);
  contents.password = PasswordOf(options);
  if (contents.password && HasNonAscii(*contents.password))
    PrintWarning(options, "the password holds characters beyond ASCII; the expander takes the bytes its "
                          "console delivers, which depend on the code page there");
  contents.latest_time = latest_time;
  contents.level = options.level;
  if (options.extreme && SettingsForLevel(options.level).kind != ParseKind::Optimal)
    throw ToolError("--extreme goes with -8 or -9");
  contents.extreme = options.extreme;
  contents.jobs = options.jobs > 0 ? options.jobs
                                   : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                                                 static_cast<unsigned>(kMostJobs)));

  ProgressBar progress(!options.quiet);
  const WriteSummary summary =
      WriteArchive(options.output, stub, contents, members, progress,
                   [&](const PlannedMember& member, std::size_t coded) {
                     if (!ShowsDetails(options)) return;
                     const std::string shown = encoding.Display(member.name);
                     if (member.input.folder)
                       PrintDetail(options, "  folder  " + shown.substr(0, shown.size() - 1));
                     else
                       PrintDetail(options, "  " + Percent(coded, member.input.size) + "  " + shown);
                   });
  PrintResult(options, options.output + ": " + std::to_string(summary.files) + " files, " +
                           std::to_string(summary.folders) + " folders, " +
                           std::to_string(summary.plain_bytes) + " bytes packed into " +
                           std::to_string(summary.total_size) + " (" +
                           Percent(summary.total_size - stub.bytes.size(), summary.plain_bytes) +
                           " of the contents, with a " + std::to_string(stub.bytes.size()) +
                           "-byte program)");
  return kExitOk;
}

} // namespace vorrin
