// One member on its way through the coder: its bytes read a piece at a time into an
// InputWindow, its tokens coded by a MemberEncoder, and the coded bytes handed on to a
// sink whenever more input is read, so that neither side is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/byte_sink.hpp"
#include "encode/bit_writer.hpp"
#include "encode/input_window.hpp"
#include "encode/member_encoder.hpp"

namespace vorrin {

class MemberStream {
public:
  // A member of `size` bytes from `source`; its coded bytes go to `out`.
  MemberStream(ByteSource& source, std::size_t size, ByteSink& out)
      : window_(source, size), bits_(coded_), encoder_(bits_), out_(out) {}
  MemberStream(const MemberStream&) = delete;
  MemberStream& operator=(const MemberStream&) = delete;

  std::size_t size() const { return window_.size(); }
  const InputWindow& window() const { return window_; }
  MemberEncoder& encoder() { return encoder_; }

  // As InputWindow::Ensure; the coded bytes so far go out before more input is read.
  void Ensure(std::size_t keep_from, std::size_t need_end) {
    if (need_end > window_.end() && window_.end() < window_.size()) Refill(keep_from, need_end);
  }

  // Pads the last byte with zero bits and hands on the rest of the coded bytes.
  void Finish() {
    bits_.Finish();
    Flush();
  }

private:
  void Flush() {
    if (!coded_.empty()) out_.Write(coded_.data(), coded_.size());
    coded_.clear();
  }
  void Refill(std::size_t keep_from, std::size_t need_end) {
    Flush();
    window_.Ensure(keep_from, need_end);
  }

  InputWindow window_;
  std::vector<std::uint8_t> coded_; // whole bytes not yet handed on
  BitWriter bits_;
  MemberEncoder encoder_;
  ByteSink& out_;
};

} // namespace vorrin
