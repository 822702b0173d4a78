// The archive's preamble, read straight from the file before any block: the stored total
// size (4 bytes, signed, little-endian), the comment and the launch name, each ending in a
// zero byte, the password flag (1 byte), and when that flag is not 0 the stored check word
// (2 bytes, little-endian, masked with the flag).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "container/archive_source.hpp"
#include "container/byte_string.hpp"
#include "container/fault.hpp"

namespace vorrin {

struct PasswordRecord {
  bool enciphered = false;
  std::uint8_t flag = 0;         // 0: no password; otherwise also the mask of the stored word
  std::uint16_t check_word = 0;  // CRC-16/UMTS of the password (already unmasked)
};

struct Preamble {
  std::int32_t stored_total_size = 0;
  std::string comment;
  std::string launch_name;
  PasswordRecord password;
};

// Exactly `count` bytes straight from the source; raises ReadFailed or ReadPastEnd.
void ReadExact(ArchiveSource& source, FaultSink& faults, std::uint8_t* out, std::uint32_t count);
std::int32_t ReadStoredTotalSize(ArchiveSource& source, FaultSink& faults);
// Bytes up to a zero byte, which is consumed and not returned.
ByteString ReadRawString(ArchiveSource& source, FaultSink& faults);
PasswordRecord ReadPasswordRecord(ArchiveSource& source, FaultSink& faults);

// --- Writing side ---
// The record for a password: check word = CRC-16/UMTS of its bytes, stored XOR flag * 0x0101.
PasswordRecord MakePasswordRecord(std::string_view password, std::uint8_t flag);
// The preamble's bytes, exactly as the expander reads them. Comment and launch name must
// hold no zero byte.
std::vector<std::uint8_t> EncodePreamble(const Preamble& preamble);

} // namespace vorrin
