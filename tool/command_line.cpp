/*
 * Turns the argument vector into one run of create, list, test or extract. A request for the
 * version, or a missing or misspelt command, is caught before the CLI11 parser is built. The
 * arguments are then rewritten: level flags such as -6 and -9e become --level forms, and bracketed
 * arguments are marked so the parser does not split them as lists. After parsing, an unknown
 * option is reported with the nearest spelling, options given before the command are merged into
 * the command's own, and standard input is spooled for the reading commands. ToolError, filesystem
 * errors and running out of memory each end as a message on stderr and an exit code.
 */
#include "tool/command_line.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include <CLI/CLI.hpp>

#include "platform/tool_support.hpp"
#include "tool/command_options.hpp"
#include "tool/messages.hpp"
#include "tool/reading.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {

// Index 0 is the program name and is never rewritten. "--" ends the scan, so a file named "-5"
// after it stays a name. Example: {"vorrin","create","-9e","out"} becomes
// {"vorrin","create","--level=9","--extreme","out"}, and "-3" becomes "--level=3".
std::vector<std::string> RewriteLevelFlags(std::vector<std::string> args,
                                           const std::vector<std::string>& taking_values) {
  const auto takes_value = [&taking_values](const std::string& option) {
    return std::find(taking_values.begin(), taking_values.end(), option) != taking_values.end();
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string& arg = args[i];
    if (arg == "--") break;
    // An argument right after an option that takes a value is that value: in "-C -1", the "-1"
    // stays a folder name. The check looks only at the argument exactly as typed, so "--offset=5"
    // does not mark its neighbour.
    if (takes_value(args[i - 1])) continue;
    if (arg == "-9e") {
      arg = "--level=9";
      // The pre-increment steps i onto the inserted "--extreme", so the loop's own ++i moves past
      // it and the inserted flag is never examined again.
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(++i), "--extreme");
    } else if (arg.size() == 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9') {
      arg = "--level=" + arg.substr(1);
    }
  }
  return args;
}

namespace {

// The parser reads an argument in brackets as a list wherever it takes several values: "[a,b]"
// as a and b, "[]" as none, "[t]/[ab]" as "t]/[ab". Names and globs are taken as typed, so
// such an argument is marked before parsing (it ends with kAsTyped) and the mark comes off
// again in each value: an argument that ends with the mark itself gains another.
constexpr char kAsTyped = '\x1F';

// Every argument after the program name passes through here, options included. Only two kinds gain
// the mark: those shaped like "[...]" (at least two characters) and those already ending in it.
// Example: "[ab]" becomes "[ab]\x1F". An argument "x\x1F" becomes "x\x1F\x1F", and after AsTyped's
// single removal it is back to "x\x1F".
std::string MarkAsTyped(std::string arg) {
  const bool list_like = arg.size() >= 2 && arg.front() == '[' && arg.back() == ']';
  if (list_like || (!arg.empty() && arg.back() == kAsTyped)) arg.push_back(kAsTyped);
  return arg;
}

// Removes exactly one trailing mark from each value the option receives, undoing MarkAsTyped
// before the value reaches the options struct.
CLI::Option* AsTyped(CLI::Option* option) {
  return option->transform(
      [](std::string value) {
        if (!value.empty() && value.back() == kAsTyped) value.pop_back();
        return value;
      },
      "", "");
}

// A position in the file: a whole number below 2^31, as every position of the format is.
// Checked as typed: the conversion alone would take "" for nothing and clamp what is too large.
CLI::Validator FilePosition() {
  // Up to ten digits always fit in long long, so std::stoll cannot throw here. "2147483648" passes
  // the digit test and fails the bound. An empty string, "+5" and "-1" all fail the digit test. An
  // empty message tells CLI11 the value is valid.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits && std::stoll(text) <= 0x7FFFFFFF) return {};
        return "'" + text + "' is not a position in the file (a whole number from 0 to 2147483647)";
      },
      "", "position");
}

// --- The help text ---------------------------------------------------------------------------

constexpr const char* kExitCodes =
    "Exit codes: 0 success; 1 the archive is damaged, cut short, not found, or the password is "
    "wrong; 2 any other error (arguments, inputs, names, files).";

// Appended only to the tool-wide help, whose name is "vorrin" (see RenderHelp).
constexpr const char* kLimits =
    "Not kept: Unix permission bits, symbolic links (a link to a file is packed as the file), "
    "and the code page of names: readers take UTF-8 behind a Linux (ELF) expander and "
    "windows-1252 behind a Windows one, unless --name-encoding says otherwise. "
    "A password keeps casual readers out, it is not encryption: the contents are XORed with "
    "the repeating password, and a CRC-16 of the password is stored in clear.";

// One line of a table in the help: what is typed, and what it does.
struct HelpRow {
  std::string left;
  std::string text;
};

// The help of one command, or of the whole tool (name "vorrin").
struct CommandHelp {
  std::string name;
  std::string usage;
  std::string about;
  // Heading printed above the rows, and only when there are rows.
  std::string table_title;
  std::vector<HelpRow> rows;
  std::vector<std::string> notes; // paragraphs after the table
  std::vector<std::string> examples;
};

// Appends `text` word by word after `lead`, in lines of at most `width` columns, the
// following lines indented by `hang` columns. A word longer than a line stands alone.
void AppendWrapped(std::string& out, const std::string& lead, const std::string& text, std::size_t width,
                   std::size_t hang) {
  // The lead counts toward the first line's width. Because words_on_line starts false, the first
  // word always follows the lead even when it overflows.
  std::string line = lead;
  bool words_on_line = false;
  std::size_t at = 0;
  while (at < text.size()) {
    // When no space remains, find gives npos, end becomes text.size(), and at moves past the end,
    // which ends the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    // Runs of spaces give empty words, which are skipped, so several spaces print as one.
    if (word.empty()) continue;
    // Example: width 20 with lead "Usage: " and text "vorrin create OUTPUT INPUT...". The first
    // line fills exactly: "Usage: vorrin create" is 20 columns. "OUTPUT" would make 27, so it
    // starts a new line indented 4, and "INPUT..." joins it as "    OUTPUT INPUT..." (19 columns).
    if (words_on_line && line.size() + 1 + word.size() > width) {
      out += line + '\n';
      line.assign(hang, ' ');
    } else if (words_on_line) {
      line += ' ';
    }
    line += word;
    words_on_line = true;
  }
  // The last line is always emitted, so an empty text still yields the lead followed by a newline.
  out += line + '\n';
}

std::string RenderHelp(const CommandHelp& help, std::size_t width) {
  std::string out;
  AppendWrapped(out, "Usage: ", help.usage, width, 4);
  AppendWrapped(out, "", help.about, width, 0);
  if (!help.rows.empty()) {
    out += '\n' + help.table_title + '\n';
    std::size_t column = 0;
    // The column is the widest typed form plus 4 (two spaces of indent, two of gap), capped at 28.
    // Create's widest, "--password-file FILE" (20), gives 24. The tool-wide "extract FILE
    // [MEMBER...]" (24) reaches the cap of 28.
    for (const HelpRow& row : help.rows) column = std::max(column, row.left.size() + 4);
    column = std::min<std::size_t>(column, 28);
    // On a narrow terminal the descriptions go below what is typed.
    const bool below = width < column + 30;
    if (below) column = 8;
    for (const HelpRow& row : help.rows) {
      std::string lead = "  " + row.left;
      // A typed form that leaves fewer than two spaces before the column gets a line of its own,
      // and its text starts on the next line at the column.
      if (below || lead.size() + 2 > column) {
        out += lead + '\n';
        lead.assign(column, ' ');
      } else {
        lead.resize(column, ' ');
      }
      AppendWrapped(out, lead, row.text, width, column);
    }
  }
  for (const std::string& note : help.notes) AppendWrapped(out, "", note, width, 0);
  if (!help.examples.empty()) {
    out += "\nExamples:\n";
    for (const std::string& example : help.examples) AppendWrapped(out, "  ", example, width, 6);
  }
  out += '\n';
  AppendWrapped(out, "", kExitCodes, width, 0);
  if (help.name == "vorrin") {
    out += '\n';
    AppendWrapped(out, "", kLimits, width, 0);
  }
  return out;
}

// The help is as wide as the terminal it is shown on, else 80 columns.
std::size_t HelpWidth() {
  // Output that is not a terminal gives 0 columns. That, and any terminal narrower than 40
  // columns, falls back to 80.
  const int columns = platform::IsTerminal(platform::ToolStream::Output)
                          ? platform::TerminalColumns(platform::ToolStream::Output)
                          : 0;
  return columns >= 40 ? static_cast<std::size_t>(columns) : 80;
}

class HelpFormatter final : public CLI::FormatterBase {
public:
  explicit HelpFormatter(const std::vector<CommandHelp>& helps) : helps_(helps) {}
  // CLI11 passes the app or subcommand whose help was asked for. The subcommand names "create",
  // "list", "test" and "extract" and the top app's "vorrin" select their entries. The name and
  // mode arguments are ignored, and any other app gets the first entry, the tool-wide help.
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    for (const CommandHelp& help : helps_)
      if (help.name == app->get_name()) return RenderHelp(help, HelpWidth());
    return RenderHelp(helps_.front(), HelpWidth());
  }

private:
  // A reference to the function-local static built in Helps, which lives as long as the program.
  const std::vector<CommandHelp>& helps_;
};

const std::vector<CommandHelp>& Helps() {
  // Built once, on the first call. The shared rows (quiet, offset and the others) are copied into
  // each command's table.
  static const std::vector<CommandHelp> helps = [] {
    const HelpRow quiet{"-q, --quiet", "Print nothing but errors"};
    const HelpRow verbose{"-v, --verbose", "One line per member"};
    const HelpRow encoding{"--name-encoding CP",
                           "Code page of names and comment in the archive, by name or Windows number "
                           "(windows-1252 or 1252, UTF-8 or 65001, cp932 or 932); by default UTF-8 with a "
                           "Linux (ELF) expander, else windows-1252"};
    const HelpRow offset{"--offset N", "Where the archive starts in FILE (otherwise where the program in front ends)"};
    const HelpRow password_file{"--password-file FILE", "Take the password from the first line of FILE"};
    const HelpRow help{"-h, --help", "Show this help"};
    const std::string reading_note =
        "FILE may be - for standard input. A MEMBER is a name or a glob (* ? [...]), with / or \\ between "
        "folders; one that names a folder takes in all it holds.";
    std::vector<CommandHelp> all;
    all.push_back(
        {"vorrin",
         "vorrin [-q | -v] COMMAND [OPTION...] ARGUMENT...",
         "Makes self-extracting archives, and lists, tests and extracts them on any system without running "
         "them.",
         "Commands:",
         {{"create OUTPUT INPUT...", "Pack files and folders into a new self-extracting file (c)"},
          {"list FILE [MEMBER...]", "Show the system it runs on, its comment, launch file and members (l)"},
          {"test FILE [MEMBER...]", "Read and check every member, writing nothing (t)"},
          {"extract FILE [MEMBER...]", "Unpack the members; never runs anything (x)"},
          {"-q, -v, -h, -V", "Before the command or after it: --quiet, --verbose, --help, --version"}},
         {"Each command has its short form in parentheses. A FILE or OUTPUT of - is standard input or output. A PATTERN or MEMBER is a name or a glob "
          "(* ? [...]), with / or \\ between folders; one that names a folder takes in all it holds. "
          "'vorrin COMMAND --help' describes each option."},
         {"vorrin create setup.exe MyApp --comment \"MyApp 2.1\" --launch setup.bat",
          "vorrin create bundle.run bundle --stub native --launch install.sh",
          "vorrin list setup.exe",
          "vorrin test setup.exe",
          "vorrin extract setup.exe MyApp/readme.txt -d out",
          "cat setup.exe | vorrin x - -O readme.txt > readme.txt"}});
    all.push_back(
        {"create",
         "vorrin create OUTPUT INPUT... [OPTION...]",
         "Packs files and folders (with all they hold) into a new self-extracting file OUTPUT, or to "
         "standard output for -.",
         "Options:",
         {{"-C, --directory DIR", "Take the INPUTs from DIR: names are stored relative to it"},
          {"--exclude PATTERN",
           "Leave out files and folders whose path, as given, matches this glob (* ? [...]) from any folder "
           "on; repeatable"},
          {"--stub NAME", "The expander in front: win32 (the default; also windows), win64, native (also "
                          "linux), in any case, or an expander program's path"},
          {"--comment TEXT", "Comment shown before expanding"},
          {"--comment-file FILE", "Take the comment from FILE"},
          {"--launch NAME", "File to start once everything is expanded: its name as stored, or relative to "
                            "an INPUT"},
          {"--password", "Protect with a password, asked twice without echo (XOR with the password: keeps "
                         "casual readers out, not encryption)"},
          {"--password-file FILE", "Protect with the first line of FILE"},
          {"-0 .. -9, --level N", "Compression level, 0 fastest to 9 smallest; 6 by default"},
          {"-9e, --extreme", "The smallest output, about three times slower than -9 (with -8 or -9; alone it "
                             "means -9)"},
          {"-j, --jobs N", "Files coded at once, each on a thread of its own (default: one per core); the "
                           "output is the same"},
          {"--force", "Replace an existing OUTPUT even when it is not a self-extracting file of this system"},
          encoding, quiet, verbose, help},
         {},
         {"vorrin create setup.exe MyApp --comment \"MyApp 2.1\" --launch setup.bat",
          "vorrin create - -C build/out . > bundle.run"}});
    all.push_back({"list",
                   "vorrin list FILE [MEMBER...] [OPTION...]",
                   "Shows the system the file runs on, its comment, launch file and protection, one row per "
                   "member and a row of totals.",
                   "Options:",
                   {{"-l, --long", "Add the type and the creation and last-access times"},
                    {"--utc", "Times in UTC, not local time"},
                    {"--json", "Print JSON for scripts, every time in UTC"},
                    offset, password_file, encoding, quiet, verbose, help},
                   {reading_note},
                   {"vorrin list setup.exe", "vorrin l -l setup.exe 'MyApp/*.txt'"}});
    all.push_back({"test",
                   "vorrin test FILE [MEMBER...] [OPTION...]",
                   "Reads every block and decodes every member, writing nothing.",
                   "Options:",
                   {offset, password_file, encoding, quiet, verbose, help},
                   {reading_note},
                   {"vorrin test setup.exe", "curl -s https://example.com/setup.exe | vorrin t -"}});
    all.push_back({"extract",
                   "vorrin extract FILE [MEMBER...] [OPTION...]",
                   "Unpacks the members (all, or those named) into the current folder; never runs anything.",
                   "Options:",
                   {{"-C, -d, --folder DIR", "Unpack into DIR"},
                    {"-y, --overwrite", "Replace existing files"},
                    {"--skip-existing", "Keep existing files as they are"},
                    {"-O, --to-stdout", "Write the files' contents to standard output, in member order"},
                    {"--flat", "Leave out the stored folders: every file right in the folder (refused for "
                               "two files of one name)"},
                    offset, password_file, encoding, quiet, verbose, help},
                   {reading_note},
                   {"vorrin extract setup.exe -d out", "vorrin x setup.exe MyApp/readme.txt -O | less"}});
    return all;
  }();
  return helps;
}

// --- Mistakes on the command line ---------------------------------------------------------------

// Edits between two words, a swap of neighbours counting as one.
std::size_t Distance(const std::string& a, const std::string& b) {
  // Optimal string alignment distance: a table of (a.size()+1) by (b.size()+1) cells, where row
  // and column 0 count the insertions or deletions from an empty word.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap of two neighbouring letters costs one edit, so "lsit" is 1 away from "list", not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The candidate nearest to `typed`, if near enough to be what was meant.
std::optional<std::string> Nearest(const std::string& typed, const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const std::string& candidate : candidates) {
    // An exact match is never suggested, since suggesting it would tell the user nothing.
    if (candidate == typed) continue;
    const std::size_t distance = Distance(typed, candidate);
    // Strict comparison: on a tie, the candidate listed first wins.
    if (!best || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  // Words under six characters may differ by one edit, longer ones by two. Example: "--levl" (6)
  // is 1 away from "--level", so it is suggested. The last test refuses a match that would need
  // every typed letter changed.
  const std::size_t allowed = typed.size() >= 6 ? 2 : 1;
  if (best && best_distance <= allowed && best_distance < typed.size()) return best;
  return std::nullopt;
}

// Parallel to kCommandLetters: index i pairs a command with its one-letter alias.
constexpr const char* kCommands[] = {"create", "list", "test", "extract"};
constexpr const char* kCommandLetters[] = {"c", "l", "t", "x"};

// A mistake on the command line: the message, then where to read more; exit code 2.
int Mistake(const std::string& message, const std::string& command) {
  // Flushing stdout first keeps anything already printed ahead of the error on a shared terminal.
  // With a command, the hint points at that command's own help.
  std::cout.flush();
  std::cerr << "vorrin: " << message << "\nTry 'vorrin " << (command.empty() ? "" : command + " ")
            << "--help'.\n"
            << std::flush;
  return kExitFailure;
}

bool IsCommand(const std::string& word) {
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    if (word == kCommands[i] || word == kCommandLetters[i]) return true;
  return false;
}

// The first word that is no option: the command; or a mistake when it is none.
std::optional<int> CheckCommand(const std::vector<std::string>& args) {
  // Noted while scanning, but it only matters when no command word is found. The first plain word
  // decides the outcome immediately.
  bool asks_help_or_version = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help" || arg == "-V" || arg == "--version") asks_help_or_version = true;
    if (arg == "--") break;
    // Words longer than one character that start with '-' are skipped as options. A lone "-" is a
    // word, so "vorrin -" reports an unknown command.
    if (arg.size() > 1 && arg[0] == '-') continue;
    if (IsCommand(arg)) return std::nullopt;
    // Only the full command names are candidates. A mistyped single letter is always more than one
    // edit from them, so it gets the listing of all commands instead.
    std::vector<std::string> names(std::begin(kCommands), std::end(kCommands));
    if (const auto meant = Nearest(arg, names))
      return Mistake("unknown command '" + arg + "'; did you mean '" + *meant + "'?", "");
    return Mistake("unknown command '" + arg + "'; the commands are create (c), list (l), test (t) and extract (x)",
                   "");
  }
  // With no command but a help or version flag, parsing goes on so the parser can answer it.
  if (asks_help_or_version) return std::nullopt;
  return Mistake("a command is required: create (c), list (l), test (t) or extract (x)", "");
}

// The options a command takes, as they are typed, and those before any command.
std::vector<std::string> Spellings(const CLI::App& command) {
  // The tool-wide flags are listed by hand because the parser keeps them on the top app, not on
  // the command.
  std::vector<std::string> names = {"--quiet", "--verbose", "--help", "--version", "-q", "-v", "-h", "-V"};
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// An option that the command does not take, told with the nearest it does take. The parser
// leaves "--", which ends the options, among what it did not take: it and whatever follows
// it are no options.
std::optional<int> UnknownOption(const CLI::App& app, const CLI::App* command) {
  // With allow_extras, options the parser does not know land in remaining() of the app or the
  // subcommand. Both lists are gathered, each cut at "--".
  std::vector<std::string> left;
  for (const CLI::App* parsed : {&app, command}) {
    if (parsed == nullptr) continue;
    const std::vector<std::string> more = parsed->remaining();
    left.insert(left.end(), more.begin(), std::find(more.begin(), more.end(), "--"));
  }
  for (const std::string& arg : left) {
    // Extra positional values, including a lone "-", are not options and are not reported here.
    if (arg.size() < 2 || arg[0] != '-') continue;
    // Text after '=' is dropped: "--levl=5" is reported as "--levl".
    const std::string typed = arg.substr(0, arg.find('='));
    const std::string name = command ? command->get_name() : "";
    const std::string where = command ? " for " + name : "";
    // A letter alone is too short to guess from.
    const auto meant = typed.size() > 2 ? Nearest(typed, Spellings(command ? *command : app)) : std::nullopt;
    if (meant)
      return Mistake("unknown option '" + typed + "'" + where + "; did you mean '" + *meant + "'?", name);
    return Mistake("unknown option '" + typed + "'" + where, name);
  }
  return std::nullopt;
}

// --- The commands -----------------------------------------------------------------------------

void AddCommon(CLI::App& command, CommonOptions& options) {
  // The same flags also exist on the top app. RunParsed ORs the two after parsing, so -q works
  // before or after the command.
  command.add_flag("-q,--quiet", options.quiet);
  command.add_flag("-v,--verbose", options.verbose);
  AsTyped(command.add_option("--name-encoding", options.name_encoding));
}

// FILE is required. MEMBER takes all the remaining positional values. The password file goes into
// a plain string owned by the caller, and becomes the optional in the options struct only when the
// option was given.
void AddReading(CLI::App& command, ReadOptions& options, std::string& password_file) {
  AsTyped(command.add_option("FILE", options.archive))->required();
  AsTyped(command.add_option("MEMBER", options.members));
  AsTyped(command.add_option("--offset", options.offset))->check(FilePosition());
  AsTyped(command.add_option("--password-file", password_file));
  AddCommon(command, options);
}

int RunParsed(std::vector<std::string> args) {
  // -V and --version, before the command or after it, as -q and -v.
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
    if (args[i] == "-V" || args[i] == "--version") {
      std::cout << "vorrin " << VORRIN_VERSION << '\n' << std::flush;
      return kExitOk;
    }
  if (const auto mistake = CheckCommand(args)) return *mistake;
  CLI::App app{"", "vorrin"};
  app.formatter(std::make_shared<HelpFormatter>(Helps()));
  // Exactly one subcommand must be given. This is what lets the dispatch below fall through to
  // extract.
  app.require_subcommand(1);
  // A path may begin with "/" on Windows as well: never taken for an option there.
  app.allow_windows_style_options(false);
  // Unknown options do not throw. They are collected and reported by UnknownOption with a
  // suggestion.
  app.allow_extras();
  app.set_help_flag("-h,--help");
  bool quiet = false, verbose = false;
  app.add_flag("-q,--quiet", quiet);
  app.add_flag("-v,--verbose", verbose);

  CreateOptions create;
  std::string comment, comment_file, launch, create_password_file;
  CLI::App* create_cmd = app.add_subcommand("create")->alias("c")->allow_extras();
  AsTyped(create_cmd->add_option("OUTPUT", create.output))->required();
  AsTyped(create_cmd->add_option("INPUT", create.inputs))->required();
  AsTyped(create_cmd->add_option("-C,--directory", create.directory));
  AsTyped(create_cmd->add_option("--exclude", create.excludes))
      ->allow_extra_args(false); // one pattern each time: what follows it is an INPUT
  AsTyped(create_cmd->add_option("--stub", create.stub));
  CLI::Option* comment_opt = AsTyped(create_cmd->add_option("--comment", comment));
  CLI::Option* comment_file_opt = AsTyped(create_cmd->add_option("--comment-file", comment_file));
  // Giving both options raises a ParseError, which Mistake reports with the command's help hint.
  comment_opt->excludes(comment_file_opt);
  CLI::Option* launch_opt = AsTyped(create_cmd->add_option("--launch", launch));
  CLI::Option* ask_opt = create_cmd->add_flag("--password", create.ask_password);
  CLI::Option* create_pw_opt = AsTyped(create_cmd->add_option("--password-file", create_password_file));
  ask_opt->excludes(create_pw_opt);
  // Values outside the range fail parsing. -0 to -9 reach this option as --level=N once rewritten.
  create_cmd->add_option("--level", create.level)->check(CLI::Range(kMinLevel, kMaxLevel));
  create_cmd->add_option("-j,--jobs", create.jobs)->check(CLI::Range(1, kMostJobs));
  create_cmd->add_flag("--extreme", create.extreme);
  create_cmd->add_flag("--force", create.force);
  AddCommon(*create_cmd, create);

  ListOptions list;
  std::string list_password_file;
  CLI::App* list_cmd = app.add_subcommand("list")->alias("l")->allow_extras();
  AddReading(*list_cmd, list, list_password_file);
  list_cmd->add_flag("-l,--long", list.long_rows);
  list_cmd->add_flag("--utc", list.utc);
  list_cmd->add_flag("--json", list.json);

  ReadOptions test;
  std::string test_password_file;
  CLI::App* test_cmd = app.add_subcommand("test")->alias("t")->allow_extras();
  AddReading(*test_cmd, test, test_password_file);

  ExtractOptions extract;
  std::string extract_password_file;
  CLI::App* extract_cmd = app.add_subcommand("extract")->alias("x")->allow_extras();
  AddReading(*extract_cmd, extract, extract_password_file);
  AsTyped(extract_cmd->add_option("-C,-d,--folder", extract.folder));
  CLI::Option* overwrite_opt = extract_cmd->add_flag("-y,--overwrite", extract.overwrite);
  CLI::Option* skip_opt = extract_cmd->add_flag("--skip-existing", extract.skip_existing);
  overwrite_opt->excludes(skip_opt);
  CLI::Option* stdout_opt = extract_cmd->add_flag("-O,--to-stdout", extract.to_stdout);
  CLI::Option* flat_opt = extract_cmd->add_flag("--flat", extract.flat);
  stdout_opt->excludes(flat_opt);

  // The first subcommand that parsed, or nullptr when parsing failed before any did. Error
  // messages use it to name the command.
  const auto chosen = [&]() -> CLI::App* {
    for (CLI::App* command : {create_cmd, list_cmd, test_cmd, extract_cmd})
      if (command->parsed()) return command;
    return nullptr;
  };
  // Every command's options that take a value, from the parser itself: "-1" after one of
  // them is that value, not a level.
  std::vector<std::string> taking_values;
  for (const CLI::App* command : {&app, create_cmd, list_cmd, test_cmd, extract_cmd})
    for (const CLI::Option* option : command->get_options()) {
      // Positionals and flags (no values expected) are skipped. Both spellings are kept, e.g. "-j"
      // and "--jobs", or "-C", "-d" and "--folder".
      if (option->get_positional() || option->get_items_expected_max() == 0) continue;
      for (const std::string& name : option->get_snames()) taking_values.push_back("-" + name);
      for (const std::string& name : option->get_lnames()) taking_values.push_back("--" + name);
    }
  // Runs after every option has been declared, so taking_values is complete, and before parsing,
  // which never sees "-9e".
  args = RewriteLevelFlags(std::move(args), taking_values);
  for (std::size_t i = 1; i < args.size(); ++i) args[i] = MarkAsTyped(std::move(args[i]));
  std::vector<const char*> argv;
  // argv points into args, so args must not change until parse returns.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help through HelpFormatter and returns CLI11's code, which is 0 for a
    // help request.
    return app.exit(e) == 0 ? kExitOk : kExitFailure;
  } catch (const CLI::ParseError& e) {
    // An unknown option is the more telling message, so it is reported before the parser's own
    // error.
    if (const auto mistake = UnknownOption(app, chosen())) return *mistake;
    return Mistake(e.what(), chosen() ? chosen()->get_name() : "");
  }
  // allow_extras means unknown options do not make parse throw, so they are checked again after a
  // successful parse.
  if (const auto mistake = UnknownOption(app, chosen())) return *mistake;
  // -q and -v before the command count as after it.
  for (CommonOptions* options : std::initializer_list<CommonOptions*>{&create, &list, &test, &extract}) {
    options->quiet = options->quiet || quiet;
    options->verbose = options->verbose || verbose;
  }

  // Tells "option not given" (nullopt) apart from "given with an empty value".
  const auto optional_of = [](const CLI::App* command, const char* name, const std::string& value) {
    return command->count(name) > 0 ? std::optional<std::string>(value) : std::nullopt;
  };
  // An archive read from standard input is kept in a temporary file while the command runs.
  std::optional<StandardInputArchive> spooled;
  const auto spool = [&spooled](ReadOptions& options) {
    if (options.archive != kStandardStream) return;
    // The temporary lives in spooled, in this function's scope, so it lasts until the Run call
    // returns. Setting options.source makes the reader open it in place of "-".
    spooled.emplace();
    options.source = spooled->path();
  };
  try {
    if (create_cmd->parsed()) {
      if (comment_opt->count() > 0) create.comment = comment;
      if (comment_file_opt->count() > 0) create.comment_file = comment_file;
      if (launch_opt->count() > 0) create.launch = launch;
      if (create_pw_opt->count() > 0) create.password_file = create_password_file;
      // "-9e" alone was rewritten to "--level=9 --extreme", so this covers "--extreme" alone,
      // which becomes kMaxLevel. "-8 --extreme" keeps level 8.
      if (create.extreme && create_cmd->count("--level") == 0) create.level = kMaxLevel;
      return RunCreate(create);
    }
    if (list_cmd->parsed()) {
      list.password_file = optional_of(list_cmd, "--password-file", list_password_file);
      spool(list);
      return RunList(list);
    }
    if (test_cmd->parsed()) {
      test.password_file = optional_of(test_cmd, "--password-file", test_password_file);
      spool(test);
      return RunTest(test);
    }
    // Exactly one subcommand parsed and it was none of the three above, so this is extract.
    extract.password_file = optional_of(extract_cmd, "--password-file", extract_password_file);
    spool(extract);
    return RunExtract(extract);
  } catch (const ToolError& e) {
    std::cout.flush(); // what was printed so far goes before the error
    PrintError(e.what());
    // ToolError carries its own exit code: 1 for a damaged archive or wrong password, 2 otherwise
    // (see kExitCodes).
    return e.exit_code();
  } catch (const std::filesystem::filesystem_error& e) {
    std::cout.flush();
    PrintError(e.what());
    // Filesystem errors raised outside ToolError always count as "any other error".
    return kExitFailure;
  }
}

} // namespace

int RunCommandLine(int argc, const char* const* argv) {
  // Set up before any parsing, so they hold for every command.
  platform::IgnoreFileSizeSignal();
  platform::PrepareForInterrupts();
  // Wherever memory runs out (parsing the command line, running the command, or reporting
  // an error), the tool ends with a message and its exit code. The message takes no memory.
  try {
    return RunParsed(std::vector<std::string>(argv, argv + argc));
  } catch (const std::bad_alloc&) {
    // The C stream and the C++ stream are both flushed, so output already produced goes before the
    // message. fputs of a literal needs no new memory.
    std::fflush(stdout);
    std::cout.flush();
    std::fputs("vorrin: out of memory\n", stderr);
    return kExitFailure;
  }
}

} // namespace vorrin
