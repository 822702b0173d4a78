// The expanders the build carried inside the tool (cmake/embed_expanders.py writes their
// bytes at build time), so that --stub win32, win64 and native need no file beside it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorrin {

// The program that `name` ("win32", "win64", "native") stands for, whole and stamped with
// its length; empty when the build did not have it.
std::span<const std::uint8_t> EmbeddedExpander(std::string_view name);

} // namespace vorrin
