/*
 * Reads and writes whole files as raw bytes through binary streams, and polls a file until another
 * process has left a finished line in it.
 */
#include "tests/support/files.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace vorrin::test {

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failure while flushing the buffered bytes also throws.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string AwaitFileLine(const std::filesystem::path& path) {
  // 250 tries, 20 ms apart: roughly five seconds before giving up.
  for (int tries = 0; tries < 250; ++tries) {
    if (std::filesystem::exists(path)) {
      const std::string text = ReadFileBytes(path);
      // Text without a final line end counts as not arrived yet, so the polling goes on.
      if (!text.empty() && text.back() == '\n') return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "(nothing arrived)";
}

} // namespace vorrin::test
