// vorrin extract FILE [MEMBER...]: the members under the target folder, each file written
// to a temporary beside it and moved into place once complete and given its times, or, where
// nothing stands at its name yet, made right there (temp_output.hpp). Nothing is ever
// launched. When an existing file can be neither asked about nor dealt with by an
// option, a first pass that writes nothing checks every name and target, so that the
// refusal comes before anything is written and names every file that stands in the way.
// The pass decodes the whole archive, as test does (the records are found only by
// decoding), so it is made only where a file can exist: not under a new or empty folder.
// With --flat every file goes right into the target folder, and the pass is always made,
// so that two members of one name are refused before anything is written. With -O the
// contents go to standard output, one member after another, and nothing is made.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

#include "platform/tool_support.hpp"
#include "tool/archive_reader.hpp"
#include "tool/command_options.hpp"
#include "tool/messages.hpp"
#include "tool/name_rules.hpp"
#include "tool/printable.hpp"
#include "tool/reading.hpp"
#include "tool/temp_output.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

enum class Existing { Ask, Overwrite, Skip };

// Existing files named in the refusal; the rest are counted.
constexpr std::size_t kExistingNamed = 10;

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Extractor final : public MemberVisitor {
public:
  Extractor(const ExtractOptions& options, const NameEncoding& encoding, const std::string& archive,
            ProgressBar& progress, bool checking = false)
      : options_(options), encoding_(encoding), archive_(archive), progress_(progress),
        existing_(options.overwrite ? Existing::Overwrite
                                    : options.skip_existing ? Existing::Skip : Existing::Ask),
        checking_(checking) {}

  void Folder(const MemberEntry& member) override {
    if (options_.flat) return; // no folders made: every file goes right into the target folder
    Target(member, member.name.substr(0, member.name.size() - 2));
    if (checking_) {
      RefuseLinks(member, target_);
      return;
    }
    Reach(member, parts_);
    ++folders;
    if (ShowsDetails(options_)) PrintDetail(options_, "  " + TextOf(target_ / ""));
  }

  ByteSink& BeginFile(const MemberEntry& member) override {
    Target(member, member.name);
    const fs::path& target = target_;
    if (checking_) {
      RefuseLinks(member, target_.parent_path());
      const platform::PathKind standing = platform::LookAt(TextOf(target).c_str());
      if (standing == platform::PathKind::Folder) Fail(member, TextOf(target) + " is a folder");
      if (standing != platform::PathKind::Missing) {
        if (existing.size() < kExistingNamed) existing.push_back(TextOf(target));
        ++existing_count;
      }
      return discard_;
    }
    // The file is made in its folder as held open, by its own name there (parts_.back()).
    Reach(member, std::vector<std::string>(parts_.begin(), parts_.end() - 1));
    const std::string& name = parts_.back();
    // Where nothing stands yet, the file is made under its own name, with no look first:
    // making it new tells whether anything does. Otherwise, as for any existing file.
    output_ = TempOutput::AtTargetIn(walk_, name, target);
    if (output_) {
      sink_.out = output_.get();
      return sink_;
    }
    const platform::PathKind standing = walk_.LookAt(name);
    if (standing == platform::PathKind::Folder) Fail(member, TextOf(target) + " is a folder");
    const bool exists = standing != platform::PathKind::Missing;
    if (exists) {
      if (!MayReplace(member, target)) {
        ++skipped;
        PrintDetail(options_, "  skipped " + TextOf(target));
        return discard_;
      }
      // Kept as the expander keeps it, whoever runs the tool.
      if (walk_.IsReadOnlyFile(name)) Fail(member, TextOf(target) + " is read-only: not replaced");
    }
    output_ = std::make_unique<TempOutput>(walk_, name, target);
    sink_.out = output_.get();
    return sink_;
  }

  void EndFile(const MemberEntry& member) override {
    if (checking_ || !output_) return;
    const FileTimes& t = member.header.times;
    if (const int error = output_->CloseWithStamps({t.creation, t.last_access, t.last_write}))
      Fail(member, "cannot set the times of " + TextOf(target_) + ": " + std::strerror(error));
    output_->Commit();
    output_.reset();
    ++files;
    if (ShowsDetails(options_)) PrintDetail(options_, "  " + TextOf(target_));
  }

  std::uint64_t files = 0, folders = 0, skipped = 0;
  std::vector<std::string> existing; // by the checking pass: the first kExistingNamed
  std::uint64_t existing_count = 0;

private:
  struct StreamSink final : ByteSink {
    void Write(const std::uint8_t* data, std::size_t count) override { out->Write(data, count); }
    TempOutput* out = nullptr;
  };
  struct DiscardSink final : ByteSink {
    void Write(const std::uint8_t*, std::size_t) override {}
  };

  [[noreturn]] void Fail(const MemberEntry& member, const std::string& what) const {
    throw ToolError(archive_ + ": member " + encoding_.Display(member.name) + ": " + what);
  }

  // The member's place under the target folder, by the rules the expander follows: on the
  // name as stored, and again on the name as the system will see it. Into target_, and its
  // parts below the target folder into parts_ (never empty).
  void Target(const MemberEntry& member, const std::string& stored) {
    if (const std::string problem = StoredNameProblem(stored); !problem.empty())
      Fail(member, "refused: the name " + problem);
    std::string name;
    if (!encoding_.ToSystem(stored, name))
      Fail(member, "the name has no form in the system's character set " + encoding_.system_charset());
    if (const std::string problem = SystemNameProblem(name); !problem.empty())
      Fail(member, "refused: the name " + problem);
    target_ = PathOf(options_.folder);
    std::vector<std::string>& parts = parts_;
    parts.clear();
    std::string part;
    for (const char c : name + '\\') {
      if (c != '\\' && c != '/') {
        part += c;
      } else if (!part.empty()) {
        parts.push_back(std::move(part));
        part.clear();
      }
    }
    if (parts.empty()) Fail(member, "refused: the name has no part to write");
    if (options_.flat) {
      // Only the last part; two members of one such name would write one file.
      parts.erase(parts.begin(), parts.end() - 1);
      const auto [first, added] = flat_names_.try_emplace(parts.back(), encoding_.Display(member.name));
      if (!added)
        Fail(member, "--flat would write it over " + first->second + " as " + TextOf(target_ / PathOf(parts.back())));
    }
    for (const std::string& each : parts) target_ /= PathOf(each);
  }

  // A link (symbolic, or a junction) that stands on the way to `folder` under the target
  // folder could lead the member out of it: refused as the names that could are. The
  // target folder itself may be one. The member's own name may be a link too: the file
  // replaces it, and is never written through it. This look by path is the first pass's,
  // so that the refusal comes before anything is written; the writing pass refuses the
  // same, and a link swapped in since, through the folders it holds (Reach).
  void RefuseLinks(const MemberEntry& member, const fs::path& folder) {
    fs::path at = PathOf(options_.folder);
    for (const fs::path& part : folder.lexically_relative(at)) {
      if (part == ".") continue;
      at /= part;
      const platform::PathKind standing = platform::LookAt(TextOf(at).c_str());
      if (standing == platform::PathKind::Link)
        Fail(member, "refused: the name passes through the link " + TextOf(at) +
                         ", which could lead outside the target folder");
      if (standing != platform::PathKind::Folder) return; // nothing below a missing folder or a file
    }
  }

  // Goes to the folder `path` below the target folder, making what is missing, through
  // the folders held open: each opened by its name in the one above it, a link never
  // followed, so one swapped in at any time is refused, never written through. The
  // target folder itself, which may be a link, is made (with the folders above it) when
  // missing and opened once. The members of a folder come one after another: the folders
  // held for one are kept for the next.
  void Reach(const MemberEntry& member, const std::vector<std::string>& path) {
    const fs::path top = PathOf(options_.folder);
    if (!top_open_) {
      if (walk_.OpenTop(options_.folder) != 0) {
        // Made by its plain form: std::filesystem takes a verbatim path (\\?\C:\x) apart wrongly.
        fs::path at;
        for (const fs::path& part : PathOf(platform::PlainPath(options_.folder))) {
          at /= part;
          if (part.has_root_name() || part.has_root_directory()) continue;
          platform::MakeFolder(TextOf(at).c_str());
        }
        if (walk_.OpenTop(options_.folder) != 0) Fail(member, "cannot make folder " + TextOf(top));
      }
      top_open_ = true;
    }
    std::size_t failed = 0;
    const int error = walk_.Reach(path, true, failed);
    if (error == 0) return;
    fs::path at = top;
    for (std::size_t i = 0; i <= failed && i < path.size(); ++i) at /= PathOf(path[i]);
    if (error == ELOOP)
      Fail(member, "refused: the name passes through the link " + TextOf(at) +
                       ", which could lead outside the target folder");
    fs::path whole = top;
    for (const std::string& each : path) whole /= PathOf(each);
    Fail(member, "cannot make folder " + TextOf(whole));
  }

  bool MayReplace(const MemberEntry& member, const fs::path& target) {
    switch (existing_) {
    case Existing::Overwrite: return true;
    case Existing::Skip: return false;
    case Existing::Ask: break;
    }
    if (!platform::IsTerminal(platform::ToolStream::Input))
      Fail(member, TextOf(target) + " exists (use --overwrite or --skip-existing)");
    progress_.Finish(); // the question gets a line of its own
    for (;;) {
      std::cerr << Printable(TextOf(target)) << " exists. Overwrite? [y]es, [n]o, [A]ll, [N]one: " << std::flush;
      std::string answer;
      if (!std::getline(std::cin, answer)) {
        existing_ = Existing::Skip;
        return false;
      }
      // The letters as shown, whose case tells "n" from "N"; the words in any case.
      const std::string word = Lowered(answer);
      if (answer == "y" || word == "yes") return true;
      if (answer == "n" || word == "no") return false;
      if (answer == "A" || word == "all") existing_ = Existing::Overwrite;
      if (answer == "N" || word == "none") existing_ = Existing::Skip;
      if (existing_ != Existing::Ask) return existing_ == Existing::Overwrite;
    }
  }

  const ExtractOptions& options_;
  const NameEncoding& encoding_;
  const std::string& archive_;
  ProgressBar& progress_;
  Existing existing_;
  bool checking_; // a pass that only checks names, targets, and the files that exist already
  std::unique_ptr<TempOutput> output_;
  fs::path target_;                // of the member at hand, as shown
  std::vector<std::string> parts_; // its parts below the target folder, in the system's form
  platform::FolderWalk walk_;      // the folders the files are made in, held open
  bool top_open_ = false;          // the target folder is held by walk_
  // With --flat: each file's name, and the member it came from, told apart as the system
  // tells names apart (on Windows in any case).
  struct FileNameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return platform::CompareFileNames(a, b) < 0; }
  };
  std::map<std::string, std::string, FileNameOrder> flat_names_;
  StreamSink sink_;
  DiscardSink discard_;
};

// extract -O: the contents of the files chosen, one after another in member order, to
// standard output; nothing is made.
class Sender final : public MemberVisitor, private ByteSink {
public:
  Sender(const ExtractOptions& options, const NameEncoding& encoding) : options_(options), encoding_(encoding) {}

  void Folder(const MemberEntry&) override {}
  ByteSink& BeginFile(const MemberEntry&) override { return *this; }
  void EndFile(const MemberEntry& member) override {
    if (!std::cout.flush()) throw ToolError("-: cannot write to standard output");
    ++files;
    bytes += member.ContentSize();
    if (ShowsDetails(options_)) PrintDetail(options_, "  " + encoding_.Display(member.name));
  }

  std::uint64_t files = 0, bytes = 0;

private:
  void Write(const std::uint8_t* data, std::size_t count) override {
    if (!std::cout.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count)))
      throw ToolError("-: cannot write to standard output");
  }

  const ExtractOptions& options_;
  const NameEncoding& encoding_;
};

int SendToStandardOutput(const ExtractOptions& given, ArchiveReader& reader, const NameEncoding& encoding) {
  ExtractOptions options = given;
  options.results_to_error = true;
  ProgressBar progress(!options.quiet);
  Sender sender(options, encoding);
  MemberFilter filter(sender, encoding, options);
  reader.Walk(filter, progress);
  filter.CheckAllMatched(options.archive);
  // Only asked for: the data may go to the terminal the summary would go to.
  PrintDetail(options, options.archive + ": " + Counted(sender.files, "file") + ", " +
                           Counted(sender.bytes, "byte") + " written to standard output");
  return kExitOk;
}

} // namespace

int RunExtract(const ExtractOptions& options) {
  NameEncoding encoding = ReadingNameEncoding(options);
  ArchiveReader reader(options.archive, options.offset, encoding, options.source);
  SettlePassword(reader, options);
  if (options.to_stdout) return SendToStandardOutput(options, reader, encoding);
  ProgressBar progress(!options.quiet);
  // Under a folder that does not exist yet, or stands empty, nothing can stand in the way:
  // no first pass. (An error while looking counts as a folder that may hold files.)
  const auto may_hold_files = [&options] {
    std::error_code ec;
    const fs::path folder = PathOf(platform::PlainPath(options.folder));
    return fs::exists(folder, ec) && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec));
  };
  const bool nobody_asked = !options.overwrite && !options.skip_existing &&
                            !platform::IsTerminal(platform::ToolStream::Input) && may_hold_files();
  // With --flat the pass also finds two members of one name before anything is written.
  if (nobody_asked || options.flat) {
    Extractor checker(options, encoding, options.archive, progress, true);
    MemberFilter filter(checker, encoding, options);
    reader.Walk(filter, progress);
    filter.CheckAllMatched(options.archive);
    if (nobody_asked && checker.existing_count > 0) {
      std::string names;
      for (const std::string& name : checker.existing) names += (names.empty() ? "" : ", ") + name;
      if (checker.existing_count > checker.existing.size())
        names += " and " + std::to_string(checker.existing_count - checker.existing.size()) + " more";
      throw ToolError(options.archive + ": nothing extracted: " +
                      (checker.existing_count == 1 ? "1 file exists"
                                                   : std::to_string(checker.existing_count) + " files exist") +
                      " (use --overwrite or --skip-existing): " + names);
    }
    encoding.OnDoubt({}); // the doubts about names were told in the first pass
  }
  Extractor extractor(options, encoding, options.archive, progress);
  MemberFilter filter(extractor, encoding, options);
  reader.Walk(filter, progress, true); // decoding the next members while these are written
  filter.CheckAllMatched(options.archive);
  std::string summary = options.archive + ": " + Counted(extractor.files, "file") + ", " +
                        Counted(extractor.folders, "folder") + " extracted to " + options.folder;
  if (extractor.skipped > 0) summary += " (" + Counted(extractor.skipped, "existing file") + " kept)";
  PrintResult(options, summary);
  return kExitOk;
}

} // namespace vorrin
