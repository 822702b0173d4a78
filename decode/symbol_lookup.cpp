#include "decode/symbol_lookup.hpp"

namespace vorrin {

namespace {
std::size_t At(int i) { return static_cast<std::size_t>(i); }
std::size_t At(std::uint32_t i) { return static_cast<std::size_t>(i); }

constexpr SymbolLookup::Entry Leaf(int symbol, int depth) {
  return (static_cast<SymbolLookup::Entry>(depth) << 16) | static_cast<SymbolLookup::Entry>(symbol);
}
} // namespace

// From the root down: every node is made after both its children, so going through the
// internal nodes from the last made (the root) down reaches each after its parent, and
// each node's path (its bits, the first lowest) and depth are known when it is reached.
void SymbolLookup::Take(const CodeTree& tree) {
  children_ = &tree.Children();
  const auto& children = tree.Children();
  // For internal node 512 + k: its path (bits 0 to 15) and depth (bits 16 to 23), or
  // kBelowTables under a kGoesOn entry; below depth kRootBits, the place of its second
  // table.
  constexpr std::uint32_t kBelowTables = ~0u;
  std::array<std::uint32_t, kInternalNodes> where;
  std::array<std::uint16_t, kInternalNodes> sub;
  where[kInternalNodes - 1] = 0;
  std::uint32_t next_sub = kRootEntries;
  for (int k = kInternalNodes - 1; k >= 0; --k) {
    const std::uint32_t at = where[At(k)];
    const NodeChildren child = children[At(k)];
    if (at == kBelowTables) {
      for (const std::int16_t c : child)
        if (c >= kCodeSymbols) where[At(c - kCodeSymbols)] = kBelowTables;
      continue;
    }
    const int d = static_cast<int>(at >> 16);
    const std::uint32_t path = at & 0xFFFFu;
    const int cd = d + 1;
    if (d < kRootBits) {
      for (std::uint32_t bit = 0; bit < 2; ++bit) {
        const int c = child[bit];
        const std::uint32_t p = path | (bit << d);
        if (c < kCodeSymbols) {
          const Entry leaf = Leaf(c, cd);
          for (std::uint32_t i = p; i < kRootEntries; i += 1u << cd) table_[At(i)] = leaf;
        } else {
          where[At(c - kCodeSymbols)] = p | static_cast<std::uint32_t>(cd) << 16;
          if (cd == kRootBits) {
            table_[At(p)] = kSubTable | next_sub;
            sub[At(c - kCodeSymbols)] = static_cast<std::uint16_t>(next_sub);
            next_sub += 1u << kSubBits;
          }
        }
      }
      continue;
    }
    // In the second table of its ancestor at depth kRootBits.
    const int sd = cd - kRootBits; // the children's depth within it, 1 to kSubBits
    const std::uint32_t base = sub[At(k)];
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
      const int c = child[bit];
      const std::uint32_t p = path | (bit << d);
      const std::uint32_t sp = p >> kRootBits;
      if (c < kCodeSymbols) {
        const Entry leaf = Leaf(c, cd);
        for (std::uint32_t i = sp; i < (1u << kSubBits); i += 1u << sd) table_[At(base + i)] = leaf;
      } else if (sd == kSubBits) {
        table_[At(base + sp)] = kGoesOn | static_cast<Entry>(c);
        where[At(c - kCodeSymbols)] = kBelowTables;
      } else {
        where[At(c - kCodeSymbols)] = p | static_cast<std::uint32_t>(cd) << 16;
        sub[At(c - kCodeSymbols)] = static_cast<std::uint16_t>(base);
      }
    }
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
