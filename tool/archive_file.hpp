// A file the tool reads an archive from, as the shared reading of archives takes it
// (archive/archive_input.hpp): reads at any position.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "archive/archive_input.hpp"

namespace vorrin {

class ArchiveFile final : public ArchiveInput {
public:
  // Raises a ToolError when the file cannot be opened. `source`, when given, is the file
  // read in its place (standard input spooled), `path` only the name messages give.
  explicit ArchiveFile(const std::string& path, const std::string& source = {});

  const std::string& path() const { return path_; }
  std::int64_t Length() const override { return length_; }
  bool ReadAt(std::int64_t position, std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;

private:
  std::string path_;
  std::ifstream in_;
  std::int64_t length_ = 0;
  std::int64_t position_ = -1; // where the stream stands, so forward reads need no seek
};

} // namespace vorrin
