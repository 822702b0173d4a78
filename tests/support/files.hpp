// Whole files as bytes, for setting up and checking what a test touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vorrin::test {

// The file's bytes; throws std::runtime_error when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Creates or replaces the file; throws std::runtime_error when it cannot be written.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Waits, a few seconds at most, for another process to leave a file that ends in a line
// end; returns its text, or "(nothing arrived)". Not a timing test: only a bounded wait.
std::string AwaitFileLine(const std::filesystem::path& path);

} // namespace vorrin::test
