// A member decoded from memory the way the expander decodes it from its file: the coded
// bytes are cut into checked blocks by the real BlockWriter once, then read back through
// the real BlockStream and MemberDecoder. The bench programs' own, clear of the tests'
// support code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "container/archive_source.hpp"
#include "container/block_stream.hpp"
#include "container/block_writer.hpp"
#include "container/byte_sink.hpp"
#include "container/fault.hpp"
#include "decode/member_decoder.hpp"

namespace vorrin::bench {

class VectorSink final : public ByteSink {
public:
  void Write(const std::uint8_t* data, std::size_t count) override { bytes.insert(bytes.end(), data, data + count); }
  std::vector<std::uint8_t> bytes;
};

// The blocks of an unprotected archive whose plain bytes are `plain`.
inline std::vector<std::uint8_t> ToBlocks(std::span<const std::uint8_t> plain) {
  VectorSink sink;
  BlockWriter writer(sink);
  writer.Put(plain);
  writer.Finish();
  return std::move(sink.bytes);
}

// Decodes one member of `size` bytes from `blocks` into `sink`. False when a fault stops
// it; `consumed` is then undefined, else the plain bytes the member took.
inline bool DecodeFromBlocks(std::span<const std::uint8_t> blocks, std::int32_t size, ByteSink& sink,
                             std::int64_t& consumed) {
  struct Stopped {};
  class Source final : public ArchiveSource {
  public:
    explicit Source(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
      const std::size_t n = std::min<std::size_t>(count, bytes_.size() - position_);
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, buffer);
      position_ += n;
      got = static_cast<std::uint32_t>(n);
      return true;
    }
    bool AtEnd() override { return position_ >= bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
  };
  class Faults final : public FaultSink {
  public:
    [[noreturn]] void Raise(const FaultReport&) override { throw Stopped{}; }
  };

  Source source(blocks);
  Faults faults;
  BlockStream stream(source, faults);
  const auto decoder = std::make_unique<MemberDecoder>(stream, faults);
  try {
    decoder->DecodeMember(size, &sink);
    decoder->FinalFlush();
  } catch (const Stopped&) {
    return false;
  }
  consumed = stream.StreamPosition();
  return true;
}

} // namespace vorrin::bench
