/*
 * Writes each token's code words from the current trees and only then counts it, so every token is
 * coded with the model as it stood before that token, as the decoder sees it.
 */
#include "encode/member_encoder.hpp"

#include <stdexcept>

#include "container/member_format.hpp"

namespace vorrin {

void MemberEncoder::Literal(std::uint8_t byte) {
  out_.WriteLongBits(codes_.LiteralLengthCodeFields()[byte], codes_.LiteralLengthCodeLengths()[byte]);
  codes_.CountLiteral(byte);
}

void MemberEncoder::Match(int length, int distance) {
  if (length < kMinMatchLength || length > kMaxMatchLength)
    throw std::out_of_range("match length out of range");
  if (distance < 1 || distance > kMaxDistance) throw std::out_of_range("match distance out of range");
  const auto symbol = static_cast<std::size_t>(LengthSymbol(length));
  out_.WriteLongBits(codes_.LiteralLengthCodeFields()[symbol], codes_.LiteralLengthCodeLengths()[symbol]);
  // Only the longest length symbol carries extra bits: the length's excess over kLongLengthBase,
  // in kLongLengthBits bits.
  if (symbol == kLongLengthSymbol)
    out_.WriteBits(static_cast<std::uint32_t>(length - kLongLengthBase), kLongLengthBits);
  const auto slot = static_cast<std::size_t>(DistanceSlot(distance));
  out_.WriteLongBits(codes_.DistanceCodeFields()[slot], codes_.DistanceCodeLengths()[slot]);
  // Every distance is coded as its slot's code word followed by a fixed field of kDistanceLowBits
  // low bits.
  out_.WriteBits(DistanceLowBits(distance), kDistanceLowBits);
  codes_.CountMatch(length, distance);
}

std::vector<std::uint8_t> EncodeTokens(std::span<const Token> tokens) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  MemberEncoder encoder(bits);
  for (const Token& t : tokens) encoder.Put(t);
  bits.Finish();
  return out;
}

} // namespace vorrin
