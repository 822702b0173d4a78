#include "decode/symbol_lookup.hpp"

#include <cstring>
#include <utility>

namespace vorrin {

namespace {
std::size_t At(int i) { return static_cast<std::size_t>(i); }
std::size_t At(std::uint32_t i) { return static_cast<std::size_t>(i); }

constexpr SymbolLookup::Entry Leaf(int symbol, int depth) {
  return (static_cast<SymbolLookup::Entry>(depth) << 16) | static_cast<SymbolLookup::Entry>(symbol);
}
} // namespace

// Level by level from the root. With the entries for the first d - 1 bits of every word in
// place, the first 2^(d-1) entries, the table for d bits is those entries twice over (a
// word that ended already does not look at bit d), except where the walk stood at an
// internal node: there its two children go, at the same place for bit 0 and 2^(d-1)
// further for bit 1. So each level is a copy and two entries per internal node of the
// level before; the same for each second table below the root table's internal nodes.
void SymbolLookup::Take(const CodeTree& tree) {
  children_ = &tree.Children();
  const auto& children = tree.Children();
  struct Item {
    std::int32_t node;   // an internal node
    std::uint32_t place; // its entry, in the root table or a second table
  };
  std::array<Item, kCodeSymbols> lists[2];
  Item* items = lists[0].data();
  Item* next = lists[1].data();
  int count = 1;
  items[0] = {kRootNode, 0};
  // Both children of every listed node, `half` apart; a child that is an internal node
  // goes on the next list and gets `inner` for its entry (which the next level overwrites,
  // but for the last).
  const auto place_children = [&](std::uint32_t half, int length, bool last) {
    int listed = 0;
    for (int i = 0; i < count; ++i) {
      const Item item = items[i];
      const NodeChildren child = children[At(item.node - kCodeSymbols)];
      for (std::uint32_t bit = 0; bit < 2; ++bit) {
        const std::int32_t c = child[bit];
        const std::uint32_t at = item.place + bit * half;
        const Entry inner = last ? kGoesOn | static_cast<Entry>(c) : 0;
        table_[At(at)] = c < kCodeSymbols ? Leaf(c, length) : inner;
        next[listed] = {c, at};
        listed += c >= kCodeSymbols && !last ? 1 : 0;
      }
    }
    std::swap(items, next);
    count = listed;
  };
  for (int depth = 1; depth <= kRootBits; ++depth) {
    const std::uint32_t half = 1u << (depth - 1);
    std::memcpy(&table_[half], &table_[0], half * sizeof(Entry));
    place_children(half, depth, false);
  }
  // Each internal node at depth kRootBits heads a second table.
  const int tables = count;
  for (int t = 0; t < tables; ++t) {
    const auto base = static_cast<std::uint32_t>(kRootEntries + (t << kSubBits));
    table_[At(items[t].place)] = kSubTable | base;
    items[t].place = base;
  }
  for (int depth = 1; depth <= kSubBits; ++depth) {
    const std::uint32_t half = 1u << (depth - 1);
    for (int t = 0; t < tables; ++t) {
      Entry* base = &table_[At(kRootEntries + (t << kSubBits))];
      for (std::uint32_t i = 0; i < half; ++i) base[half + i] = base[i];
    }
    place_children(half, kRootBits + depth, depth == kSubBits);
  }
}

std::int32_t SymbolLookup::DecodeSymbol(BitReader& bits) const {
  for (;;) {
    // Whatever stands above the bits at hand, an entry whose word fits in them is the
    // word's own; one whose word goes on past them needs another byte.
    const Entry e = Find(bits.Peek());
    const int needed = (e & kGoesOn) ? kTableBits : Length(e);
    if (needed <= bits.Count()) {
      bits.Drop(needed);
      return (e & kGoesOn) ? WalkOn(bits, Symbol(e)) : Symbol(e);
    }
    bits.LoadByte();
  }
}

std::int32_t SymbolLookup::WalkOn(BitReader& bits, std::int32_t node) const {
  do {
    node = (*children_)[At(node - kCodeSymbols)][bits.ReadBit()];
  } while (node >= kCodeSymbols);
  return node;
}

} // namespace vorrin
