#include "decode/bit_reader.hpp"

namespace vorrin {

void BitReader::LoadByte() {
  if (next_ == end_) {
    // The bits wanted go on past every byte at hand, so all of those are taken.
    stream_.HandOut(static_cast<std::int32_t>(next_ - handed_));
    const std::uint8_t byte = stream_.ReadByte();
    next_ = handed_ = stream_.Unread();
    end_ = next_ + stream_.UnreadCount();
    bits_ = (bits_ & ((std::uint64_t{1} << count_) - 1)) | (std::uint64_t{byte} << count_);
  } else {
    bits_ |= std::uint64_t{*next_++} << count_;
  }
  count_ += 8;
}

} // namespace vorrin
