#include "decode/symbol_lookup.hpp"

#include <cstring>
#include <utility>

#include "platform/code_size.hpp"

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
// level before.
VORRIN_COMPILED_FOR_SPEED
void SymbolLookup::Take(const CodeTree& tree) {
  children_ = &tree.Children();
  const auto& children = tree.Children();
  struct Item {
    std::int32_t node;   // an internal node
    std::uint32_t place; // its entry
  };
  std::array<Item, kCodeSymbols> lists[2];
  Item* items = lists[0].data();
  Item* next = lists[1].data();
  int count = 1;
  items[0] = {kRootNode, 0};
  for (int depth = 1; depth <= kTableBits; ++depth) {
    const std::uint32_t half = 1u << (depth - 1);
    std::memcpy(&table_[half], &table_[0], half * sizeof(Entry));
    // An internal node at the last depth stays in its entry, for the walk to go on from.
    const bool last = depth == kTableBits;
    int listed = 0;
    for (int i = 0; i < count; ++i) {
      const Item item = items[i];
      const NodeChildren child = children[At(item.node - kCodeSymbols)];
      for (std::uint32_t bit = 0; bit < 2; ++bit) {
        const std::int32_t c = child[bit];
        const std::uint32_t at = item.place + bit * half;
        const Entry inner = last ? kGoesOn | Leaf(c, depth) : 0;
        table_[At(at)] = c < kCodeSymbols ? Leaf(c, depth) : inner;
        next[listed] = {c, at};
        listed += c >= kCodeSymbols ? 1 : 0;
      }
    }
    std::swap(items, next);
    count = listed;
  }
}

void SymbolLookup::TakeForWalking(const CodeTree& tree) {
  children_ = &tree.Children();
  table_.fill(kGoesOn | Leaf(kRootNode, 0));
}

std::int32_t SymbolLookup::DecodeSymbol(BitReader& bits) const {
  for (;;) {
    // Whatever stands above the bits at hand, an entry whose word fits in them is the
    // word's own; one whose word goes on past them needs another byte.
    const Entry e = Find(bits.Peek());
    const int needed = Length(e);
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
