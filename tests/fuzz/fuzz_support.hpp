// What the fuzz targets share: a check that stops the run with a message, the archive's
// bytes in memory, and a sink that checks the window's writes as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "container/block_stream.hpp"
#include "container/byte_sink.hpp"
#include "container/crc16.hpp"
#include "decode/output_window.hpp"
#include "tests/support/memory_archive.hpp"

namespace vorrin::fuzz {

// A broken promise of the code under test: the fuzzer keeps the input that led here.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}
#define FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::vorrin::fuzz::Fail(#condition, __FILE__, __LINE__))
#define FUZZ_FAIL(what) ::vorrin::fuzz::Fail(what, __FILE__, __LINE__)

using test::FaultError;
using test::MemorySink;
using test::MemoryArchiveSource;
using test::ThrowingFaultSink;

// The password the seed archives are made with; a protected input is read with it.
inline constexpr std::string_view kSeedPassword = "fuzz";

inline std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Gives every block of `blocks` (the bytes after the preamble) the check of its plain data,
// deciphered with `key` (empty: not protected), so that any bytes reach the records and the
// decoder.
inline void RepairBlockChecks(std::vector<std::uint8_t>& blocks, std::span<const std::uint8_t> key) {
  std::size_t key_position = 0;
  std::vector<std::uint8_t> plain;
  for (std::size_t start = 0; start < blocks.size(); start += kBlockSize) {
    const std::size_t count = std::min<std::size_t>(kBlockSize, blocks.size() - start);
    if (count < 3) break; // no data: nothing to check
    const std::size_t data = count - 2;
    plain.assign(blocks.begin() + static_cast<std::ptrdiff_t>(start),
                 blocks.begin() + static_cast<std::ptrdiff_t>(start + data));
    for (std::uint8_t& b : plain) {
      if (key.empty()) break;
      b ^= key[key_position];
      if (++key_position == key.size()) key_position = 0;
    }
    const std::uint16_t check = Crc16Umts(plain.data(), plain.size());
    blocks[start + data] = static_cast<std::uint8_t>(check >> 8);
    blocks[start + data + 1] = static_cast<std::uint8_t>(check);
  }
}

// 64-bit FNV-1a, to compare decoded contents without keeping them.
class ContentHash {
public:
  void Add(const std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) value_ = (value_ ^ data[i]) * 0x100000001B3ull;
  }
  std::uint64_t value() const { return value_; }

private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// A written member's sink: every write but the last is one full flush of the window, the
// last holds at most the whole window, and the contents are hashed.
class CheckingSink final : public ByteSink {
public:
  void Write(const std::uint8_t* data, std::size_t count) override {
    FUZZ_CHECK(!last_seen_);
    FUZZ_CHECK(count > 0 && count <= static_cast<std::size_t>(kWindowSize));
    if (count != static_cast<std::size_t>(kFlushSize)) last_seen_ = true;
    hash_.Add(data, count);
    written_ += count;
  }
  std::uint64_t written() const { return written_; }
  std::uint64_t hash() const { return hash_.value(); }

private:
  ContentHash hash_;
  std::uint64_t written_ = 0;
  bool last_seen_ = false;
};

} // namespace vorrin::fuzz
