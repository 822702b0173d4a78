/*
 * Copies text into a ByteString, keeping printable ASCII and, as the HighBytes mode allows, high
 * bytes or well-formed UTF-8 sequences. Everything else becomes a four-character \xNN escape.
 */
#include "container/printable.hpp"

namespace vorrin {
namespace {

void AppendEscaped(ByteString& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
  out.Append(escape, sizeof escape);
}

// Length of the well-formed UTF-8 sequence at the start of `text` (shortest form, no
// surrogates, at most U+10FFFF), or 0.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // Leads C0, C1 and F5 to FF start no shortest-form sequence. E0 and F0 raise the second byte's
  // floor against overlong forms, ED lowers its ceiling against surrogates, and F4 against values
  // past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is checked before any byte past the lead is read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

} // namespace

ByteString Printable(std::string_view text, LineEnds line_ends, HighBytes high_bytes) {
  ByteString out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      const bool kept = (c >= 0x20 && c != 0x7F) || (line_ends == LineEnds::Keep && (c == '\n' || c == '\t'));
      if (kept) out.Append(static_cast<char>(c));
      else AppendEscaped(out, c);
      ++i;
      continue;
    }
    if (high_bytes != HighBytes::Utf8) {
      if (c < 0xA0 && high_bytes == HighBytes::SingleByte) AppendEscaped(out, c); // C1 controls
      else out.Append(static_cast<char>(c));
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(text.substr(i));
    // U+0080 to U+009F are C2 followed by 80 to 9F, the only two-byte sequences that are C1
    // controls.
    const bool c1_control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (length == 0 || c1_control) {
      // A malformed lead escapes one byte and scanning resumes at the next, while a C1 control
      // escapes both of its bytes.
      const std::size_t count = length == 0 ? 1 : length;
      for (std::size_t k = 0; k < count; ++k) AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
      i += count;
      continue;
    }
    out.Append(text.substr(i, length));
    i += length;
  }
  return out;
}

} // namespace vorrin
