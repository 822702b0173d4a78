// One piece of a member on its way through a parse: the bytes it sees, the code words its
// tokens are priced with, moved on with every token chosen, and the tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/code_model.hpp"
#include "encode/input_window.hpp"
#include "encode/token.hpp"

namespace vorrin {

struct PieceParse {
  const InputWindow& window; // the piece ends where the window does
  std::size_t start;         // the piece's first position; the window holds history before it
  CodeModel& codes;
  std::vector<Token>& tokens;

  std::size_t end() const { return window.size(); }
  void Literal(std::uint8_t byte) {
    codes.CountLiteral(byte);
    tokens.push_back(LiteralToken(byte));
  }
  void Match(int length, int distance) {
    codes.CountMatch(length, distance);
    tokens.push_back(MatchToken(length, distance));
  }
  void Put(const Token& token) {
    codes.Count(token);
    tokens.push_back(token);
  }
};

} // namespace vorrin
