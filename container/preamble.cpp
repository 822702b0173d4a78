/*
 * Reads the archive preamble field by field, straight from the source through ReadExact, and
 * writes the same layout back for the archive tool. The password check word is stored masked by
 * the flag byte repeated in both halves. Reading and writing therefore each XOR it with flag *
 * 0x0101.
 */
#include "container/preamble.hpp"

#include "container/crc16.hpp"

namespace vorrin {

void ReadExact(ArchiveSource& source, FaultSink& faults, std::uint8_t* out, std::uint32_t count) {
  // Constant reports: as temporaries they would be kept as writable data.
  static constexpr FaultReport kReadFailed{Fault::ReadFailed};
  static constexpr FaultReport kReadPastEnd{Fault::ReadPastEnd};
  std::uint32_t got = 0;
  // Read signals failure through its result and reports the bytes it gave in got. A read that
  // comes up short is a fault of its own.
  if (!source.Read(out, count, got)) faults.Raise(kReadFailed);
  if (got != count) faults.Raise(kReadPastEnd);
}

std::int32_t ReadStoredTotalSize(ArchiveSource& source, FaultSink& faults) {
  std::uint8_t b[4];
  ReadExact(source, faults, b, 4);
  const std::uint32_t v = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                         (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
  return static_cast<std::int32_t>(v);
}

ByteString ReadRawString(ArchiveSource& source, FaultSink& faults) {
  ByteString text;
  for (;;) {
    std::uint8_t byte = 0;
    ReadExact(source, faults, &byte, 1);
    // The terminating zero ends the string and is consumed. A source that ends before it is left
    // to ReadExact's fault.
    if (byte == 0) return text;
    text.Append(static_cast<char>(byte));
  }
}

PasswordRecord ReadPasswordRecord(ArchiveSource& source, FaultSink& faults) {
  PasswordRecord record;
  ReadExact(source, faults, &record.flag, 1);
  if (record.flag == 0) return record;
  record.enciphered = true;
  std::uint8_t b[2];
  ReadExact(source, faults, b, 2);
  const auto stored = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  // For example, flag 0x5A masks with 0x5A5A, so a stored 0x1234 gives the check word 0x486E.
  record.check_word = static_cast<std::uint16_t>(stored ^ (record.flag * 0x0101u));
  return record;
}

PasswordRecord MakePasswordRecord(std::string_view password, std::uint8_t flag) {
  PasswordRecord record;
  record.enciphered = true;
  record.flag = flag;
  record.check_word =
      Crc16Umts(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  return record;
}

std::vector<std::uint8_t> EncodePreamble(const Preamble& preamble) {
  std::vector<std::uint8_t> out;
  // The signed size is written as its 32-bit two's complement, which is the form
  // ReadStoredTotalSize turns back.
  const auto total = static_cast<std::uint32_t>(preamble.stored_total_size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
  out.insert(out.end(), preamble.comment.begin(), preamble.comment.end());
  out.push_back(0);
  out.insert(out.end(), preamble.launch_name.begin(), preamble.launch_name.end());
  out.push_back(0);
  const PasswordRecord& pw = preamble.password;
  // An unenciphered record is a single 0 byte, whatever flag it holds.
  if (!pw.enciphered) {
    out.push_back(0);
    return out;
  }
  out.push_back(pw.flag);
  const auto stored = static_cast<std::uint16_t>(pw.check_word ^ (pw.flag * 0x0101u));
  out.push_back(static_cast<std::uint8_t>(stored));
  out.push_back(static_cast<std::uint8_t>(stored >> 8));
  return out;
}

} // namespace vorrin
