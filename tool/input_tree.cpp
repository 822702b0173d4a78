#include "tool/input_tree.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/tool_support.hpp"
#include "tool/path_pattern.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace fs = std::filesystem;

namespace vorrin {

std::vector<std::string> RelativeComponents(const std::string& given) {
  std::vector<std::string> parts;
  for (const fs::path& part : PathOf(platform::PlainPath(given)).lexically_normal().relative_path()) {
    const std::string text = TextOf(part);
    if (text.empty() || text == ".") continue;
    if (text == ".." && parts.empty()) continue; // lexically_normal leaves ".." only in front
    parts.push_back(text);
  }
  return parts;
}

namespace {

class Walker {
public:
  Walker(const InputFilter& filter, const std::function<void(const std::string&)>& warn)
      : filter_(filter), warn_(warn) {
    platform::FileFacts output;
    if (platform::ReadFileFacts(TextOf(filter.output).c_str(), output) == 0 && output.kind == platform::FileKind::Regular)
      output_size_ = output.size;
  }

  // Whether `source` is to be left out; warns of the output file. `inside` a folder that was
  // not left out, only a match that ends with the path is new.
  bool LeftOut(const fs::path& source, bool folder, std::uintmax_t size, bool inside) const {
    const std::string path = GenericTextOf(source);
    for (const std::string& pattern : filter_.excludes)
      if (inside ? PathEndExcluded(pattern, path) : PathExcluded(pattern, path)) return true;
    std::error_code ec;
    if (!folder && output_size_ == size && fs::equivalent(source, filter_.output, ec)) {
      warn_(TextOf(source) + ": left out: the file being made");
      return true;
    }
    return false;
  }

  void AddFile(const fs::path& source, std::vector<std::string> components, const platform::FileFacts& facts,
               bool inside) {
    if (LeftOut(source, false, facts.size, inside)) return;
    InputEntry entry;
    entry.source = source;
    entry.components = std::move(components);
    entry.size = facts.size;
    entry.last_write = facts.stamps.last_write;
    entries.push_back(std::move(entry));
  }

  void AddFolder(const fs::path& source, const std::vector<std::string>& components, bool inside) {
    if (LeftOut(source, true, 0, inside)) return;
    if (!components.empty()) {
      InputEntry entry;
      entry.source = source;
      entry.components = components;
      entry.folder = true;
      entries.push_back(std::move(entry));
    }
    // Each entry knows its own kind from the folder listing, where the file system tells it.
    std::vector<platform::FolderEntry> children;
    if (const int error = platform::ListFolder(TextOf(source).c_str(), children))
      throw ToolError(TextOf(source) + ": cannot read the folder: " + std::strerror(error));
    std::sort(children.begin(), children.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    for (platform::FolderEntry& child : children) {
      std::vector<std::string> child_components = components;
      child_components.push_back(child.name);
      AddChild(source / PathOf(child.name), child, std::move(child_components));
    }
  }

  std::vector<InputEntry> entries;

private:
  // One look at each file: a folder that is no link needs none.
  void AddChild(const fs::path& child, const platform::FolderEntry& entry, std::vector<std::string> components) {
    const bool link = entry.link;
    if (!link && entry.folder) {
      AddFolder(child, components, true);
      return;
    }
    platform::FileFacts facts;
    const int error = platform::ReadFileFacts(TextOf(child).c_str(), facts);
    if (error == 0 && facts.kind == platform::FileKind::Regular) {
      AddFile(child, std::move(components), facts, true);
    } else if (error == 0 && facts.kind == platform::FileKind::Folder && !link) {
      AddFolder(child, components, true);
    } else if (error == 0 && facts.kind == platform::FileKind::Folder) {
      warn_(TextOf(child) + ": left out: a link to a folder");
    } else if (link && error != 0) {
      warn_(TextOf(child) + ": left out: a link to nothing");
    } else {
      warn_(TextOf(child) + ": left out: neither a file nor a folder");
    }
  }

  const InputFilter& filter_;
  const std::function<void(const std::string&)>& warn_;
  std::optional<std::uintmax_t> output_size_; // when the output exists already
};

} // namespace

std::vector<InputEntry> CollectInputs(const std::vector<std::string>& inputs, const InputFilter& filter,
                                      const std::function<void(const std::string&)>& warn,
                                      const std::filesystem::path& base) {
  Walker walker(filter, warn);
  for (const std::string& name : inputs) {
    const std::string given = base.empty() ? name : TextOf(base / PathOf(name));
    platform::FileFacts facts;
    const int error = platform::ReadFileFacts(given.c_str(), facts);
    if (error == 0 && facts.kind == platform::FileKind::Folder) {
      walker.AddFolder(PathOf(given), RelativeComponents(name), false);
    } else if (error == 0 && facts.kind == platform::FileKind::Regular) {
      std::vector<std::string> components = RelativeComponents(name);
      if (components.empty()) throw ToolError(given + ": a file needs a name");
      walker.AddFile(PathOf(given), std::move(components), facts, false);
    } else if (error == 0) {
      throw ToolError(given + ": neither a file nor a folder");
    } else {
      throw ToolError(given + ": no such file or folder");
    }
  }
  return std::move(walker.entries);
}

} // namespace vorrin
