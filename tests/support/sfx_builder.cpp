/*
 * Assembles a self-extracting file in memory: the stub's bytes, then the encoded preamble, then
 * the body as written by BlockWriter with the password as key, and finally the faults the plan
 * asks for. The SfxFaults factories each return a value with exactly one fault set. BuildSfx
 * encodes the preamble twice: once to learn its size, and again once the stored total is known.
 * Faults are applied after assembly, in a fixed order: check swaps, then bit flips, then the cut,
 * then the appended bytes.
 */
#include "tests/support/sfx_builder.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "container/block_writer.hpp"
#include "container/preamble.hpp"
#include "tests/support/memory_archive.hpp"

namespace vorrin::test {

namespace {

Preamble MakePreamble(const SfxPlan& plan) {
  Preamble preamble;
  preamble.comment = plan.comment;
  preamble.launch_name = plan.launch_name;
  if (plan.password) {
    preamble.password = MakePasswordRecord(*plan.password, plan.password_flag);
    if (plan.check_word) preamble.password.check_word = *plan.check_word;
  }
  return preamble;
}

constexpr auto kDataPerBlock = static_cast<std::size_t>(kBlockDataSize);

// Mirrors the writer's layout: each block's data, at most kDataPerBlock bytes, is followed by 2
// check bytes. A body of two and a half blocks gives three places, each starting at the previous
// offset plus its data plus 2. An empty body gives none.
std::vector<BlockPlace> PlaceBlocks(std::size_t offset, std::size_t body_size) {
  std::vector<BlockPlace> blocks;
  for (std::size_t done = 0; done < body_size; done += kDataPerBlock) {
    const std::size_t data = std::min(kDataPerBlock, body_size - done);
    blocks.push_back({offset, data});
    offset += data + 2;
  }
  return blocks;
}

} // namespace

SfxFaults SfxFaults::StoredTotal(std::int32_t value) {
  SfxFaults faults;
  faults.stored_total_size = value;
  return faults;
}

SfxFaults SfxFaults::StoredTotalDelta(std::int32_t delta) {
  SfxFaults faults;
  faults.stored_total_size_delta = delta;
  return faults;
}

SfxFaults SfxFaults::Flip(BitFlip flip) {
  SfxFaults faults;
  faults.flips.push_back(flip);
  return faults;
}

SfxFaults SfxFaults::CheckLowByteFirst(std::size_t block) {
  SfxFaults faults;
  faults.checks_low_byte_first.push_back(block);
  return faults;
}

SfxFaults SfxFaults::Cut(std::size_t count) {
  SfxFaults faults;
  faults.cut = count;
  return faults;
}

SfxFaults SfxFaults::Append(std::string bytes) {
  SfxFaults faults;
  faults.appended = std::move(bytes);
  return faults;
}

SfxFile BuildSfx(std::span<const std::uint8_t> stub, const SfxPlan& plan) {
  // Rejects a password paired with a zero flag before any work is done.
  if (plan.password && plan.password_flag == 0)
    throw std::invalid_argument("a protected archive needs a non-zero password flag");
  Preamble preamble = MakePreamble(plan);
  // The total is stored before it is known; the preamble's length does not depend on it.
  const std::size_t preamble_size = EncodePreamble(preamble).size();

  MemorySink blocks;
  const std::string key = plan.password.value_or("");
  // An unprotected plan passes an empty key span.
  BlockWriter writer(blocks, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  writer.Put(plan.body);
  writer.Finish();

  SfxFile file;
  file.archive_offset = stub.size();
  // Offsets count from the start of the file, so both include the stub.
  file.blocks_offset = stub.size() + preamble_size;
  file.blocks = PlaceBlocks(file.blocks_offset, plan.body.size());
  const auto length = static_cast<std::int64_t>(file.blocks_offset + blocks.bytes.size());
  // An explicit stored total wins; otherwise the true length plus the delta is used, narrowed to
  // 32 bits. For example, blocks at 800 with 3000 block bytes and a delta of -1 gives 3799.
  file.stored_total_size = plan.faults.stored_total_size.value_or(
      static_cast<std::int32_t>(length + plan.faults.stored_total_size_delta));
  preamble.stored_total_size = file.stored_total_size;

  file.bytes.assign(stub.begin(), stub.end());
  const std::vector<std::uint8_t> preamble_bytes = EncodePreamble(preamble);
  file.bytes.insert(file.bytes.end(), preamble_bytes.begin(), preamble_bytes.end());
  file.bytes.insert(file.bytes.end(), blocks.bytes.begin(), blocks.bytes.end());

  const SfxFaults& faults = plan.faults;
  // at() throws std::out_of_range for a block index past the last block.
  for (std::size_t k : faults.checks_low_byte_first) {
    const BlockPlace& block = file.blocks.at(k);
    const std::size_t check = block.offset + block.data_size;
    // Swaps the two check bytes that follow the block's data.
    std::swap(file.bytes[check], file.bytes[check + 1]);
  }
  for (const BitFlip& flip : faults.flips) {
    const BlockPlace& block = file.blocks.at(flip.block);
    // A flip may reach the 2 check bytes, so offsets up to data_size + 1 are allowed.
    if (flip.offset >= block.data_size + 2 || flip.bit < 0 || flip.bit > 7)
      throw std::out_of_range("bit flip outside its block");
    file.bytes[block.offset + flip.offset] ^= static_cast<std::uint8_t>(1u << flip.bit);
  }
  // The cut comes after the flips, so a flip inside the removed tail disappears. The appended
  // bytes then go after what remains.
  if (faults.cut > file.bytes.size()) throw std::out_of_range("cut longer than the file");
  file.bytes.resize(file.bytes.size() - faults.cut);
  file.bytes.insert(file.bytes.end(), faults.appended.begin(), faults.appended.end());
  return file;
}

} // namespace vorrin::test
