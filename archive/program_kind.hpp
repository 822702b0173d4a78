// What program stands at the front of a self-extracting file, by its headers: a Windows
// program (a PE image) for a 32-bit or a 64-bit machine, or a Linux one (ELF).
#pragma once

#include "container/certificate_table.hpp"

namespace vorrin {

enum class ProgramKind {
  Windows32, // PE image for i386
  Windows64, // PE image for x86-64
  Windows,   // PE image for another machine
  Linux,     // ELF
  Unknown,
};

ProgramKind KindOfProgram(PositionedReader& file);

} // namespace vorrin
