// Where the program in front of a self-extracting file ends, by its own headers: an
// expander's archive starts right there. For a Windows program (PE), the end of its last
// section's data in the file; for a Linux one (ELF), the furthest end of what its headers
// name in the file: its program headers and the file extents they name, its section header
// table and the sections that take room in the file. Every expander of this format puts
// its archive at that place, whoever built it; our own expanders' length records
// (container/length_record.hpp) name the same offset.
#pragma once

#include <cstdint>
#include <optional>

#include "container/certificate_table.hpp"

namespace vorrin {

// Nothing when the file does not start with such a program, when its headers cannot be
// read, or name more than a program has or places beyond `length` (the file's length).
std::optional<std::int64_t> ProgramEnd(PositionedReader& file, std::int64_t length);

} // namespace vorrin
