#include "archive/program_end.hpp"

#include <algorithm>
#include <vector>

namespace vorrin {
namespace {

constexpr std::int64_t kLargestFile = 0x7FFFFFFF;
constexpr std::int32_t kNewHeaderPointer = 0x3C; // where the DOS header keeps the PE header's offset
constexpr std::uint32_t kFarthestHeader = 1 << 20; // beyond this, no header of a program stands
constexpr std::uint32_t kSectionHeaderSize = 40;  // a PE section header
constexpr std::uint32_t kElfNoBits = 8;           // SHT_NOBITS: a section that takes no room in the file
constexpr std::uint32_t kElfManyHeaders = 0xFFFF; // PN_XNUM: the count stands in section 0
// Table entries read at once: tables are read in pieces, so a large one costs no more memory.
constexpr std::uint32_t kEntriesAtOnce = 1024;

// Numbers of the width and byte order a header gives, from `bytes`.
std::uint64_t Number(const std::uint8_t* bytes, int width, bool big_endian) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    const std::uint8_t byte = bytes[big_endian ? i : width - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

// The furthest end so far; each extent is checked against the file before it counts.
class Extents {
public:
  explicit Extents(std::int64_t length) : length_(static_cast<std::uint64_t>(length)) {}

  // False when the extent reaches beyond the file.
  bool Add(std::uint64_t offset, std::uint64_t size) {
    if (offset > length_ || size > length_ - offset) return false;
    end_ = std::max(end_, offset + size);
    return true;
  }
  std::int64_t end() const { return static_cast<std::int64_t>(end_); }

private:
  std::uint64_t length_;
  std::uint64_t end_ = 0;
};

// Calls `each` with every entry of a table of `count` entries of `size` bytes at `offset`,
// which must lie inside the file (the caller has added it to the extents): false when a
// read fails or `each` refuses an entry.
template <typename Each>
bool ForEachEntry(PositionedReader& file, std::uint64_t offset, std::uint64_t count, std::uint32_t size, Each each) {
  std::vector<std::uint8_t> piece;
  for (std::uint64_t first = 0; first < count; first += kEntriesAtOnce) {
    const auto entries = static_cast<std::uint32_t>(std::min<std::uint64_t>(kEntriesAtOnce, count - first));
    piece.resize(std::size_t{entries} * size);
    if (!file.ReadAt(static_cast<std::int32_t>(offset + first * size), piece.data(), static_cast<std::uint32_t>(piece.size())))
      return false;
    for (std::uint32_t i = 0; i < entries; ++i)
      if (!each(piece.data() + std::size_t{i} * size)) return false;
  }
  return true;
}

std::optional<std::int64_t> PortableExecutableEnd(PositionedReader& file, std::int64_t length) {
  std::uint8_t pointer[4] = {};
  if (!file.ReadAt(kNewHeaderPointer, pointer, sizeof pointer)) return std::nullopt;
  const auto pe = static_cast<std::uint32_t>(Number(pointer, 4, false));
  std::uint8_t header[24] = {}; // the signature and the file header
  if (pe > kFarthestHeader || !file.ReadAt(static_cast<std::int32_t>(pe), header, sizeof header) || header[0] != 'P' ||
      header[1] != 'E' || header[2] != 0 || header[3] != 0)
    return std::nullopt;
  const std::uint64_t sections = Number(header + 6, 2, false);
  const std::uint64_t optional_size = Number(header + 20, 2, false);
  const std::uint64_t table = std::uint64_t{pe} + sizeof header + optional_size;
  Extents extents(length);
  if (sections == 0 || !extents.Add(table, sections * kSectionHeaderSize)) return std::nullopt;
  const bool read = ForEachEntry(file, table, sections, kSectionHeaderSize, [&](const std::uint8_t* section) {
    const std::uint64_t size = Number(section + 16, 4, false);
    return size == 0 || extents.Add(Number(section + 20, 4, false), size);
  });
  return read ? std::optional(extents.end()) : std::nullopt;
}

std::optional<std::int64_t> ElfEnd(PositionedReader& file, std::int64_t length) {
  std::uint8_t header[64] = {};
  if (!file.ReadAt(0, header, 52)) return std::nullopt;
  const bool wide = header[4] == 2; // ELFCLASS64
  if ((header[4] != 1 && !wide) || (header[5] != 1 && header[5] != 2)) return std::nullopt;
  if (wide && !file.ReadAt(0, header, 64)) return std::nullopt;
  const bool big = header[5] == 2;
  const int word = wide ? 8 : 4;
  const auto field = [&](int offset, int width) { return Number(header + offset, width, big); };
  // Where the fields stand after e_entry: e_phoff, e_shoff, then e_flags and six halves.
  const int phoff_at = wide ? 32 : 28;
  const int halves = phoff_at + 2 * word + 4;
  const std::uint64_t ph_offset = field(phoff_at, word), sh_offset = field(phoff_at + word, word);
  const std::uint64_t header_size = field(halves, 2), ph_size = field(halves + 2, 2);
  std::uint64_t ph_count = field(halves + 4, 2);
  const std::uint64_t sh_size = field(halves + 6, 2);
  std::uint64_t sh_count = field(halves + 8, 2);
  const std::uint32_t least_ph = wide ? 56 : 32, least_sh = wide ? 64 : 40;
  Extents extents(length);
  if (!extents.Add(0, std::max<std::uint64_t>(header_size, wide ? 64 : 52))) return std::nullopt;
  // Past 0xFFFF headers, the counts stand in the first section header (sh_size, sh_info).
  if (sh_offset != 0 && (sh_count == 0 || ph_count == kElfManyHeaders)) {
    if (sh_size < least_sh || !extents.Add(sh_offset, sh_size)) return std::nullopt;
    std::uint8_t first[64] = {};
    if (!file.ReadAt(static_cast<std::int32_t>(sh_offset), first, least_sh)) return std::nullopt;
    if (sh_count == 0) sh_count = Number(first + (wide ? 32 : 20), word, big);
    if (ph_count == kElfManyHeaders) ph_count = Number(first + (wide ? 44 : 28), 4, big);
  }
  if (ph_count > 0) {
    if (ph_size < least_ph || ph_count > static_cast<std::uint64_t>(length) / ph_size ||
        !extents.Add(ph_offset, ph_count * ph_size))
      return std::nullopt;
    const bool read = ForEachEntry(file, ph_offset, ph_count, static_cast<std::uint32_t>(ph_size), [&](const std::uint8_t* p) {
      const std::uint64_t offset = Number(p + (wide ? 8 : 4), word, big);
      const std::uint64_t size = Number(p + (wide ? 32 : 16), word, big);
      return size == 0 || extents.Add(offset, size);
    });
    if (!read) return std::nullopt;
  }
  if (sh_offset != 0 && sh_count > 0) {
    if (sh_size < least_sh || sh_count > static_cast<std::uint64_t>(length) / sh_size ||
        !extents.Add(sh_offset, sh_count * sh_size))
      return std::nullopt;
    const bool read = ForEachEntry(file, sh_offset, sh_count, static_cast<std::uint32_t>(sh_size), [&](const std::uint8_t* s) {
      const std::uint64_t offset = Number(s + (wide ? 24 : 16), word, big);
      const std::uint64_t size = Number(s + (wide ? 32 : 20), word, big);
      return Number(s + 4, 4, big) == kElfNoBits || size == 0 || extents.Add(offset, size);
    });
    if (!read) return std::nullopt;
  }
  return extents.end();
}

} // namespace

std::optional<std::int64_t> ProgramEnd(PositionedReader& file, std::int64_t length) {
  if (length < 4 || length > kLargestFile) return std::nullopt;
  std::uint8_t start[4] = {};
  if (!file.ReadAt(0, start, sizeof start)) return std::nullopt;
  if (start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F') return ElfEnd(file, length);
  if (start[0] == 'M' && start[1] == 'Z') return PortableExecutableEnd(file, length);
  return std::nullopt;
}

} // namespace vorrin
