#pragma once
// Reading hexadecimal digit pairs (either case) into bytes, at run time or at
// compile time for keys built into the program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wendloft {

constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool is_hex_text(std::string_view text) {
  for (char c : text) {
    if (hex_digit_value(c) < 0) return false;
  }
  return true;
}

// Exactly 2 * N hexadecimal digits give N bytes; anything else gives nothing.
template <std::size_t N>
constexpr std::optional<std::array<std::uint8_t, N>> decode_hex(std::string_view text) {
  if (text.size() != 2 * N || !is_hex_text(text)) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    bytes[i] = static_cast<std::uint8_t>(hex_digit_value(text[2 * i]) * 16 + hex_digit_value(text[2 * i + 1]));
  }
  return bytes;
}

}  // namespace wendloft
