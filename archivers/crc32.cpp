#include "archivers/crc32.h"

namespace archivers {
namespace {

constexpr std::uint32_t kPoly = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kPoly ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kTable = MakeTable();

// a times b modulo the polynomial, both in the reflected bit order.
std::uint32_t MultiplyModPoly(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t m = 1u << 31; m != 0; m >>= 1) {
    if (a & m) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kPoly : b >> 1;
  }
  return product;
}

// x to the power 8n modulo the polynomial: what running n zero bytes through the register
// multiplies it by.
const std::array<std::uint32_t, SpanCrcs::kMaxSpan + 1>& ZeroBytePowers() {
  static const auto powers = [] {
    std::array<std::uint32_t, SpanCrcs::kMaxSpan + 1> p{};
    p[0] = 1u << 31;
    for (std::size_t n = 1; n < p.size(); ++n) p[n] = MultiplyModPoly(p[n - 1], 1u << 23);
    return p;
  }();
  return powers;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The register is linear: run from 0 over bytes[base, to) it equals the run over
// bytes[base, from) advanced by to - from zero bytes, plus the run from 0 over
// bytes[from, to). The CRC starts from all ones instead of 0, which adds a term of the same
// kind.
std::uint32_t SpanCrcs::Crc(std::size_t from, std::size_t size) {
  if (from < base_ || from > upto_ || upto_ - from >= kRing) {
    base_ = upto_ = from;
    states_[from % kRing] = 0;
  }
  for (std::uint32_t c = states_[upto_ % kRing]; upto_ < from + size;) {
    c = kTable[(c ^ bytes_[upto_]) & 0xFF] ^ (c >> 8);
    states_[++upto_ % kRing] = c;
  }
  const std::uint32_t head = states_[from % kRing] ^ 0xFFFFFFFFu;
  return ~(states_[(from + size) % kRing] ^ MultiplyModPoly(ZeroBytePowers()[size], head));
}

}  // namespace archivers
