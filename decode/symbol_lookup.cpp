#include "decode/symbol_lookup.hpp"

namespace vorrin {

namespace {
std::size_t At(int i) { return static_cast<std::size_t>(i); }
std::size_t At(std::uint32_t i) { return static_cast<std::size_t>(i); }
} // namespace

void SymbolLookup::Take(const CodeTree& tree) {
  for (int k = 0; k < kCodeSymbols - 1; ++k) children_[At(k)] = tree.Nodes()[At(kCodeSymbols + k)].child;
  Fill();
}

// From the root down: every node is made after both its children, so going through the
// internal nodes from the last made (the root) down reaches each after its parent, and
// each node's path (its bits, the first lowest) and depth are known when it is reached.
void SymbolLookup::Fill() {
  constexpr std::uint8_t kBelowTables = 0xFF; // a node under a kGoesOn entry
  std::array<std::uint32_t, kCodeNodes> path;
  std::array<std::uint8_t, kCodeNodes> depth;
  std::array<std::uint16_t, kCodeNodes> sub; // the second table a node at depth > kRootBits is in
  path[kRootNode] = 0;
  depth[kRootNode] = 0;
  std::uint32_t next_sub = kRootEntries;
  for (int node = kRootNode; node >= kCodeSymbols; --node) {
    const int d = depth[At(node)];
    const auto& child = children_[At(node - kCodeSymbols)];
    if (d == kBelowTables) {
      for (const std::int16_t c : child) depth[At(c)] = kBelowTables;
      continue;
    }
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
      const int c = child[bit];
      const std::uint32_t p = path[At(node)] | (bit << d);
      const int cd = d + 1;
      if (cd <= kRootBits) {
        if (c < kCodeSymbols) {
          for (std::uint32_t i = p; i < kRootEntries; i += 1u << cd) table_[At(i)] = Leaf(c, cd);
        } else {
          path[At(c)] = p;
          depth[At(c)] = static_cast<std::uint8_t>(cd);
          if (cd == kRootBits) {
            table_[At(p)] = kSubTable | next_sub;
            sub[At(c)] = static_cast<std::uint16_t>(next_sub);
            next_sub += 1u << kSubBits;
          }
        }
        continue;
      }
      const int sd = cd - kRootBits; // depth within the second table, 1 to kSubBits
      const std::uint32_t sp = p >> kRootBits;
      const std::uint32_t base = sub[At(node)];
      if (c < kCodeSymbols) {
        for (std::uint32_t i = sp; i < (1u << kSubBits); i += 1u << sd) table_[At(base + i)] = Leaf(c, cd);
      } else if (sd == kSubBits) {
        table_[At(base + sp)] = kGoesOn | static_cast<Entry>(c);
        depth[At(c)] = kBelowTables;
      } else {
        path[At(c)] = p;
        depth[At(c)] = static_cast<std::uint8_t>(cd);
        sub[At(c)] = static_cast<std::uint16_t>(base);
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
    node = children_[At(node - kCodeSymbols)][bits.ReadBit()];
  } while (node >= kCodeSymbols);
  return node;
}

} // namespace vorrin
