// Conversions through std::u8string: the standard library decodes UTF-8 itself,
// whatever the system's code page. Where it refuses broken text, the text is
// mended first, one U+FFFD for each piece that names no character.
#include "platform/utf8_path.hpp"

#include <cstdint>

namespace wendloft::platform {

namespace {

constexpr std::u8string_view replacement = u8"\uFFFD";

// The length of the well-formed UTF-8 sequence at `text[at]`, or 0.
std::size_t sequence_length(std::u8string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

std::u8string mended_utf8(std::u8string_view text) {
  std::u8string mended;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequence_length(text, at);
    if (length == 0) {
      mended += replacement;
      ++at;
    } else {
      mended += text.substr(at, length);
      at += length;
    }
  }
  return mended;
}

// A native path whose unpaired UTF-16 surrogates are replaced (a no-op for 8-bit paths).
std::filesystem::path::string_type mended_native(const std::filesystem::path::string_type& native) {
  using Unit = std::filesystem::path::value_type;
  if constexpr (sizeof(Unit) == 2) {
    std::filesystem::path::string_type mended;
    for (std::size_t i = 0; i < native.size(); ++i) {
      const auto unit = static_cast<std::uint16_t>(native[i]);
      const bool high = unit >= 0xD800 && unit <= 0xDBFF;
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      if (high && i + 1 < native.size() && static_cast<std::uint16_t>(native[i + 1]) >= 0xDC00 &&
          static_cast<std::uint16_t>(native[i + 1]) <= 0xDFFF) {
        mended += native[i];
        mended += native[++i];
      } else {
        mended += (high || low) ? static_cast<Unit>(0xFFFD) : native[i];
      }
    }
    return mended;
  } else {
    return native;
  }
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view utf8) {
  const std::u8string text(utf8.begin(), utf8.end());
  try {
    return std::filesystem::path(text);
  } catch (const std::exception&) {
    return std::filesystem::path(mended_utf8(text));
  }
}

std::string path_to_utf8(const std::filesystem::path& path) {
  std::u8string text;
  try {
    text = path.u8string();
  } catch (const std::exception&) {
    text = std::filesystem::path(mended_native(path.native())).u8string();
  }
  return std::string(text.begin(), text.end());
}

}  // namespace wendloft::platform
