// A signed Windows program carries its signature at the end of its file: the certificate
// table, which the security entry of the PE header's data directory names by file offset
// and size. The signing tool pads the file with zeros to a multiple of 8 bytes first, then
// appends the table, so a signed self-extracting file is its archive file, up to 7 zero
// bytes, and the table running to the last byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace vorrin {

// A file read at any position: the expander's own executable, or a file the tool opened.
// Positions and lengths are below 2^31, as everywhere in the format.
class PositionedReader {
public:
  // Exactly `count` bytes from `position`; false when they cannot all be read.
  virtual bool ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) = 0;

protected:
  ~PositionedReader() = default;
};

// Bytes already in memory, read as a file would be (a program the tool loaded whole).
class BytesReader final : public PositionedReader {
public:
  explicit BytesReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) override {
    if (position < 0 || static_cast<std::uint64_t>(position) + count > bytes_.size()) return false;
    std::copy_n(bytes_.begin() + position, count, buffer);
    return true;
  }

private:
  std::span<const std::uint8_t> bytes_;
};

struct CertificateTable {
  std::int32_t entry_position = 0; // where the 8-byte security entry stands in the file
  std::uint32_t offset = 0;        // the table's file offset, as the entry names it
  std::uint32_t size = 0;          // the table's length, as the entry names it
};

// The security entry of the PE header that starts the file (a PE32 or PE32+ program); none
// when the file does not start with such a header or the entry is empty.
std::optional<CertificateTable> FindCertificateTable(PositionedReader& file);

// True when everything from `content_end` to the end of a file of `length` bytes is the
// signature that the file's own header names: after at most 7 zero bytes, a certificate
// table of at least its 8-byte header that ends with the file. False for anything else,
// also when the file cannot be read.
bool OnlySignatureFollows(PositionedReader& file, std::int32_t content_end, std::int32_t length);

// Whether the table holds certificate entries from its start to its end, as a signing tool
// writes them: each with a length that covers at least its 8-byte header and stays within
// the table, revision 1.0 or 2.0 and a known type, the next at the following multiple of 8.
// Only a few entries are looked at: a table of more is not one a signing tool writes.
bool CertificateTableWellFormed(PositionedReader& file, const CertificateTable& table);

} // namespace vorrin
