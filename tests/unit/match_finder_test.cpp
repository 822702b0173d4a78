// The optimal parser's candidates: the longest match in the window is always among them,
// with, for every shorter length, the cheapest distance the search met, where a distance's
// price is its slot's and nearer is not always cheaper.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "decode/code_tree.hpp"
#include "encode/tree_match_finder.hpp"

namespace vorrin {
namespace {

// Filler bytes from 0x80 up, so that only the planted ASCII strings can match.
std::vector<std::uint8_t> Filler(std::size_t size) {
  std::mt19937 rng(4);
  std::vector<std::uint8_t> out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(0x80 | rng());
  return out;
}

void Plant(std::vector<std::uint8_t>& data, std::size_t at, const char* text) {
  std::memcpy(data.data() + at, text, std::strlen(text));
}

struct Found {
  std::array<MatchCandidate, TreeMatchFinder::kMaxCandidates> out;
  int count;
};

using SlotPrices = std::array<std::uint32_t, kCodeSymbols>;

// Every position before `at` goes into the trees, then `at` is searched.
Found FindAt(const std::vector<std::uint8_t>& data, std::size_t at, const SlotPrices& prices) {
  const InputWindow window(data, 0);
  TreeMatchFinder finder(window);
  for (std::size_t p = 0; p < at; ++p) finder.Skip(p, 1024, 4352);
  Found f{};
  f.count = finder.FindCheapest(at, 1024, 4352, prices.data(), f.out.data());
  return f;
}

constexpr std::size_t kHere = 9000;

TEST(FindCheapest, KeepsEachLongerMatchAndACheaperShorterOne) {
  auto data = Filler(kHere + 100);
  Plant(data, kHere - 8192, "abcdefghij"); // the window's far edge: length 9, the longest
  Plant(data, kHere - 3000, "abcdefgZ");    // length 7
  Plant(data, kHere - 30, "abcdZ");         // length 4, nearer and cheaper
  Plant(data, kHere, "abcdefghiK");
  SlotPrices prices;
  for (std::size_t s = 0; s < prices.size(); ++s) prices[s] = 4 + static_cast<std::uint32_t>(s / 32);

  const Found f = FindAt(data, kHere, prices);
  ASSERT_EQ(f.count, 3);
  EXPECT_EQ(f.out[0].length, 4);
  EXPECT_EQ(f.out[0].distance, 30);
  EXPECT_EQ(f.out[1].length, 7);
  EXPECT_EQ(f.out[1].distance, 3000);
  EXPECT_EQ(f.out[2].length, 9);
  EXPECT_EQ(f.out[2].distance, 8192);
}

TEST(FindCheapest, ALongerMatchInACostlierSlotStaysAndACostlierShorterOneGoes) {
  auto data = Filler(kHere + 100);
  Plant(data, kHere - 1000, "abcdefgY"); // length 7, slot 62: cheap
  Plant(data, kHere - 200, "abcdeX");    // length 5, slot 12: dearer and shorter, so not needed
  Plant(data, kHere - 20, "abcdefghZ");  // length 8, slot 1: the dearest, but the longest
  Plant(data, kHere, "abcdefghA");        // before all three in byte order: the search meets each
  SlotPrices prices;
  prices.fill(10);
  prices[1] = 12;
  prices[12] = 11;
  prices[62] = 5;

  const Found f = FindAt(data, kHere, prices);
  ASSERT_EQ(f.count, 2);
  EXPECT_EQ(f.out[0].length, 7);
  EXPECT_EQ(f.out[0].distance, 1000);
  EXPECT_EQ(f.out[1].length, 8);
  EXPECT_EQ(f.out[1].distance, 20);
}

// Two equal bytes in a row, which the trees' 3-byte hash cannot group, come from the
// newest position of their pair.
TEST(FindCheapest, FindsTheNearestTwoByteMatch) {
  auto data = Filler(kHere + 100);
  Plant(data, kHere - 3000, "qr");
  Plant(data, kHere - 40, "qr");
  Plant(data, kHere, "qr");
  SlotPrices prices;
  prices.fill(8);
  const Found f = FindAt(data, kHere, prices);
  ASSERT_EQ(f.count, 1);
  EXPECT_EQ(f.out[0].length, 2);
  EXPECT_EQ(f.out[0].distance, 40);
}

TEST(FindCheapest, SeesNothingBeyondTheWindow) {
  auto data = Filler(kHere + 100);
  Plant(data, kHere - 8193, "abcdefgh");
  Plant(data, kHere, "abcdefgh");
  SlotPrices prices;
  prices.fill(8);
  EXPECT_EQ(FindAt(data, kHere, prices).count, 0);
}

} // namespace
} // namespace vorrin
