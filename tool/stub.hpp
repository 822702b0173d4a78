// The expander program that goes in front of an archive: the shipped Windows programs, the
// native one, or any file given by path. The tool carries the ones its build had
// (embedded_expanders.hpp); one it lacks it finds beside itself: in the build tree
// (build/<preset>/vorrin beside build/<preset>/expander and build/win32/expander.exe) and
// in the install tree (bin/vorrin, share/vorrin/...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tool/name_encoding.hpp"

namespace vorrin {

struct Stub {
  std::filesystem::path path;      // the choice as given for one carried inside the tool
  std::vector<std::uint8_t> bytes; // the whole program; its length record names its size
  ExpanderSystem system = ExpanderSystem::Windows;
  bool signature_dropped = false;  // the program file was signed; `bytes` are without it
  bool embedded = false;           // carried inside the tool, not read from a file
};

// The system a program is made for, by its first bytes: an ELF program runs on a POSIX
// system; anything else is taken for a Windows program (MZ), the format's own kind.
ExpanderSystem SystemOfProgram(std::span<const std::uint8_t> start);

// The same for the program at the front of a self-extracting file; Windows when the file
// cannot be read (the error comes when the archive is read).
ExpanderSystem SystemOfFile(const std::string& path);

// `choice`: "win32" (also "windows"), "win64", "native" (also "linux"), in any case, or a
// path. A named one is the copy the tool carries, else the file where the build or the
// installation keeps it. Raises a ToolError when the program is missing (saying how to
// build it), when `choice` is neither a name nor a file (naming the choices), or when the
// program carries no length record that matches its size.
// A signed program is taken without its signature: its certificate table (and the
// padding before it) is left out and the header's entry for it cleared, since a signature
// covers only the file it was made for; the self-extracting file is signed afterwards.
Stub LoadStub(const std::string& choice);

// Where the file of the expander `name` ("win32", "win64", "native") is kept for a tool in
// `tool_folder`: the build tree's place when CMake's cache is there, else the installation's.
// Raises a ToolError that names the place looked at and the way to build it or round it.
// Any other name is a path, returned as it is.
std::filesystem::path FindStubFile(const std::string& name, const std::filesystem::path& tool_folder);

} // namespace vorrin
