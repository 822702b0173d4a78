// vorrin test FILE: reads every block and decodes every member, writing nothing. A launch
// name the expander would refuse (one that could lead outside the folder it unpacks into)
// fails it before anything is read.
#include "tool/archive_reader.hpp"
#include "tool/command_options.hpp"
#include "tool/messages.hpp"
#include "tool/reading.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

class Checker final : public MemberVisitor, private ByteSink {
public:
  Checker(const ReadOptions& options, const NameEncoding& encoding)
      : options_(options), encoding_(encoding) {}

  void Folder(const MemberEntry& member) override {
    ++folders;
    // A folder as list shows it: "MyApp\", without the "." that marks it in the archive.
    if (ShowsDetails(options_))
      PrintDetail(options_, "  ok  " + encoding_.Display(member.name.substr(0, member.name.size() - 1)));
  }
  ByteSink& BeginFile(const MemberEntry&) override { return *this; }
  void EndFile(const MemberEntry& member) override {
    ++files;
    bytes += member.ContentSize();
    PrintDetail(options_, "  ok  " + encoding_.Display(member.name));
  }

  std::uint64_t files = 0, folders = 0, bytes = 0;

private:
  void Write(const std::uint8_t*, std::size_t) override {}

  const ReadOptions& options_;
  const NameEncoding& encoding_;
};

} // namespace

int RunTest(const ReadOptions& options) {
  const NameEncoding encoding = ReadingNameEncoding(options);
  ArchiveReader reader(options.archive, options.offset, encoding, options.source);
  SettlePassword(reader, options);
  // The file the expander would start when done could lie outside the folder it unpacks
  // into: refused as extract refuses such a member name.
  if (const std::string problem = LaunchProblem(reader, encoding); !problem.empty())
    throw ToolError(options.archive + ": launch name " + encoding.Display(reader.preamble().launch_name) +
                    ": refused: the name " + problem);
  Checker checker(options, encoding);
  MemberFilter filter(checker, encoding, options);
  ProgressBar progress(!options.quiet);
  reader.Walk(filter, progress);
  filter.CheckAllMatched(options.archive);
  PrintResult(options, options.archive + ": OK (" + Counted(checker.files, "file") + ", " +
                           Counted(checker.folders, "folder") + ", " + Counted(checker.bytes, "byte") + ")");
  return kExitOk;
}

} // namespace vorrin
