// vorrin create OUTPUT INPUT...: everything is checked (inputs, names, sizes, program,
// comment, launch name, password) before the first byte is written.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>
#include <thread>

#include "archive/archive_locator.hpp"
#include "platform/tool_support.hpp"
#include "tool/archive_file.hpp"
#include "tool/archive_writer.hpp"
#include "tool/command_options.hpp"
#include "tool/input_tree.hpp"
#include "tool/messages.hpp"
#include "tool/name_rules.hpp"
#include "tool/named_input.hpp"
#include "tool/password_source.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

std::string CommentOf(const CreateOptions& options, const NameEncoding& encoding) {
  std::string text;
  std::string origin = "--comment";
  if (options.comment_file) {
    origin = *options.comment_file;
    text = ReadNamedFile(origin, "comment file", kFormatLimit, "larger than an archive can hold (2 GiB)");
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

// How a launch name is compared with the member names: as stored, and for a Windows
// expander in the form in which Windows compares names, since it opens any case.
std::string LaunchKey(const std::string& stored, const NameEncoding& encoding, ExpanderSystem system) {
  if (system != ExpanderSystem::Windows) return stored;
  std::string utf8;
  return WindowsCaseKey(encoding.ToUtf8(stored, utf8) ? utf8 : stored);
}

// Edit distance between two texts, bytewise.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The stored file names nearest to what was given, for the error that it names none: by
// the distance of the whole name, or of its last part, whichever is nearer; in any case.
std::string NearestFiles(const std::string& given, const NameEncoding& encoding,
                         const std::vector<PlannedMember>& members) {
  constexpr std::size_t kShown = 3;
  std::string typed = Lowered(given);
  std::replace(typed.begin(), typed.end(), '/', '\\');
  std::vector<std::pair<std::size_t, std::string>> near; // distance, name as shown
  for (const PlannedMember& member : members) {
    if (member.input.folder) continue;
    const std::string shown = encoding.Display(member.name);
    const std::string name = Lowered(shown);
    const std::size_t distance =
        std::min(Distance(typed, name), Distance(typed, std::string_view(name).substr(name.rfind('\\') + 1)));
    near.emplace_back(distance, shown);
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (near.empty()) return "; the archive holds no file";
  std::string list;
  for (std::size_t i = 0; i < std::min(kShown, near.size()); ++i) list += (i == 0 ? "" : ", ") + near[i].second;
  return (near.size() == 1 ? "; the one stored file: " : "; the nearest stored files: ") + list;
}

// The member that --launch names: a file, by its name as stored or relative to one of the
// inputs given (what `--launch setup.bat` means beside the input MyApp), in any case for a
// Windows expander.
std::string LaunchNameOf(const CreateOptions& options, const NameEncoding& encoding, ExpanderSystem system,
                         const std::vector<PlannedMember>& members) {
  if (!options.launch) return {};
  const std::string& given = *options.launch;
  std::vector<std::string> wanted; // keys, as stored first
  const auto want = [&](const std::string& path) {
    try {
      wanted.push_back(LaunchKey(StoredNameOf(path, encoding, system), encoding, system));
    } catch (const ToolError&) {
      // no member can have this name
    }
  };
  want(given);
  for (const std::string& input : options.inputs) {
    std::string folder;
    for (const std::string& part : RelativeComponents(input)) folder += part + "/";
    if (!folder.empty()) want(folder + given);
  }
  std::vector<const PlannedMember*> found;
  for (const std::string& key : wanted) {
    for (const PlannedMember& member : members)
      if (!member.input.folder && LaunchKey(member.name, encoding, system) == key &&
          std::find(found.begin(), found.end(), &member) == found.end())
        found.push_back(&member);
    if (!found.empty() && key == wanted.front()) break; // as stored wins
  }
  if (found.empty())
    throw ToolError("--launch " + given + ": names no file in the archive" + NearestFiles(given, encoding, members));
  if (found.size() > 1) {
    std::string list;
    for (const PlannedMember* member : found) list += (list.empty() ? "" : ", ") + encoding.Display(member->name);
    throw ToolError("--launch " + given + ": names more than one file (" + list + "); give the name as stored");
  }
  const std::string& stored = found.front()->name;
  // The Windows shell takes a name without an extension for a program to look for, by
  // appending the extensions it runs.
  const std::string_view leaf = std::string_view(stored).substr(stored.rfind('\\') + 1);
  if (system == ExpanderSystem::Windows && leaf.find('.') == std::string_view::npos)
    throw ToolError("--launch " + given +
                    ": has no extension, so Windows would look for programs by that name instead");
  return stored;
}

// The expander reads the password as a line of its console: a line end inside it would
// end it early, and byte 0x1A is where the expander's input ends.
void CheckExpanderCanTake(const std::string& password, const std::string& origin) {
  for (const char c : password) {
    if (c == '\x1A')
      throw ToolError(origin + ": the password holds byte 0x1A, which the expander takes for the end of its input");
    if (c == '\n' || c == '\r')
      throw ToolError(origin + ": the password holds a line end, which ends the line the expander reads");
  }
}

std::optional<std::string> PasswordOf(const CreateOptions& options) {
  std::optional<std::string> password;
  if (options.password_file) password = PasswordFromFile(*options.password_file);
  else if (options.ask_password) password = AskNewPassword();
  if (password) CheckExpanderCanTake(*password, options.password_file ? *options.password_file : "--password");
  return password;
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

// The output is never one of the files packed, nor inside a folder packed, with or without
// --force: the walk would leave it out, and the file there would be neither packed nor
// kept. Compared where they really are: through links, a file by its identity, a folder
// by the identity of each folder above the output (the output's own folder where nothing
// stands at it yet), so that case, "..", links and other spellings hide nothing.
void RefuseOutputAmongInputs(const CreateOptions& options) {
  std::error_code ec;
  const fs::path output = PathOf(options.output);
  const bool exists = fs::exists(output, ec);
  // The folders that hold the output, nearest first.
  std::vector<fs::path> around;
  const fs::path folder = fs::canonical(fs::absolute(output, ec).parent_path(), ec);
  if (!ec)
    for (fs::path at = folder;; at = at.parent_path()) {
      around.push_back(at);
      if (at == at.parent_path() || !at.has_relative_path()) break;
    }
  const fs::path base = PathOf(options.directory);
  for (const std::string& input : options.inputs) {
    // Without a separator at its end, which Windows refuses to look at a folder through.
    fs::path given = base / PathOf(input);
    while (!given.has_filename() && given.has_relative_path()) given = given.parent_path();
    if (!fs::exists(given, ec)) continue; // told as missing when the inputs are read
    if (exists && fs::equivalent(output, given, ec))
      throw ToolError(options.output + ": is also the input " + input +
                      "; create does not write over what it packs");
    if (!fs::is_directory(given, ec)) continue;
    for (const fs::path& at : around)
      if (fs::equivalent(at, given, ec))
        throw ToolError(options.output + ": lies inside the folder " + input +
                        ", which it packs; create does not write into what it packs (write it elsewhere)");
  }
}

// An existing file at the output is replaced only when it is a self-extracting file of this
// system (made again), or with --force: with the arguments swapped by mistake, the first
// input would be lost.
void RefuseToDestroy(const CreateOptions& options) {
  std::error_code ec;
  const fs::path output = PathOf(options.output);
  if (!fs::exists(output, ec)) return;
  if (options.force) return;
  bool self_extracting = false;
  try {
    ArchiveFile file(options.output);
    InputReader reader(file);
    self_extracting = LocateArchive(reader, std::nullopt).location.has_value();
  } catch (const ToolError&) {
  }
  if (!self_extracting)
    throw ToolError(options.output + ": exists and is not a self-extracting file of this system; it is left as it "
                                     "is (--force replaces it)");
}

} // namespace

int RunCreate(const CreateOptions& given) {
  CreateOptions options = given;
  // To standard output: the file is made in the folder for temporary files and sent once
  // complete; the results go to standard error. Never to a terminal, which it would steer.
  const bool to_stream = options.output == kStandardStream;
  fs::path output = PathOf(options.output);
  if (to_stream) {
    if (platform::IsTerminal(platform::ToolStream::Output))
      throw ToolError("-: standard output is a terminal; send it to a file or a pipe");
    std::error_code ec;
    output = fs::temp_directory_path(ec) / "vorrin-standard-output";
    if (ec) throw ToolError(std::string("-: no folder for temporary files: ") + ec.message());
    options.results_to_error = true;
  }
  if (!to_stream) {
    RefuseOutputAmongInputs(options);
    RefuseOutputThatIsNoFile(output);
    RefuseToDestroy(options);
  }
  const Stub stub = LoadStub(options.stub);
  if (stub.signature_dropped)
    PrintWarning(options, TextOf(stub.path) +
                              ": the expander is signed; its signature is left out, as it would not hold "
                              "for the new file (sign the self-extracting file instead)");
  const NameEncoding encoding(options.name_encoding.empty() ? DefaultCodePage(stub.system) : options.name_encoding);
  const std::optional<std::uint64_t> latest_time = LatestTimeFromEnvironment();
  std::vector<InputEntry> inputs =
      CollectInputs(options.inputs, {options.excludes, to_stream ? fs::path() : output},
                    [&](const std::string& line) { PrintWarning(options, line); }, PathOf(options.directory));
  // The code page a Linux expander would have, to tell names refused for Windows only.
  const std::optional<NameEncoding> linux_encoding =
      stub.system == ExpanderSystem::Windows
          ? std::optional<NameEncoding>(options.name_encoding.empty() ? kPosixCodePage : options.name_encoding)
          : std::nullopt;
  const std::vector<PlannedMember> members =
      PlanMembers(std::move(inputs), encoding, stub.system, [](const std::string& line) { PrintError(line); },
                  linux_encoding ? &*linux_encoding : nullptr);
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
      WriteArchive(output, stub, contents, members, progress,
                   [&](const PlannedMember& member, std::size_t coded) {
                     if (!ShowsDetails(options)) return;
                     const std::string shown = encoding.Display(member.name);
                     if (member.input.folder)
                       PrintDetail(options, "  folder  " + shown.substr(0, shown.size() - 1));
                     else
                       PrintDetail(options, "  " + Percent(coded, member.input.size) + "  " + shown);
                   },
                   to_stream ? &std::cout : nullptr);
  // The ratio is the archive's to the contents; the program in front is shown apart.
  const std::uint64_t archive_size = summary.total_size - stub.bytes.size();
  PrintResult(options, options.output + ": " + Counted(summary.files, "file") + ", " +
                           Counted(summary.folders, "folder") + ", " + Counted(summary.plain_bytes, "byte") +
                           " packed into " + Counted(archive_size, "byte") + " (" +
                           Percent(archive_size, summary.plain_bytes) + "); with the " +
                           std::to_string(stub.bytes.size()) + "-byte expander, " +
                           Counted(summary.total_size, "byte"));
  return kExitOk;
}

} // namespace vorrin
