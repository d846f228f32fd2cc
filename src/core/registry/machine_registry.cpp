#include "core/registry/machine_registry.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstddef>

#include "core/text/unicode.hpp"

namespace wendloft {

namespace {

// The typed read's buffer: 256 UTF-16 units, the terminator included.
constexpr std::size_t kStringBufferBytes = 512;

std::uint32_t parse_build(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size()) return 0;
  return value;
}

std::string collapse_double_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

std::string first_characters(std::string_view text, std::size_t limit) {
  std::size_t offset = 0;
  for (std::size_t count = 0; count < limit && offset < text.size(); ++count)
    offset += unicode::decode_at(text, offset).length;
  return std::string(text.substr(0, offset));
}

}  // namespace

std::optional<std::string> read_hklm_string(platform::Registry& registry, std::string_view subkey,
                                            std::string_view value_name) {
  std::array<std::byte, kStringBufferBytes> buffer{};
  const auto size = registry.read_machine_value(subkey, value_name, platform::RegistryType::string, buffer);
  if (!size || *size > buffer.size()) return std::nullopt;
  const std::size_t units = *size < 2 ? 0 : *size / 2 - 1;
  std::u16string text(units, u'\0');
  for (std::size_t i = 0; i < units; ++i)
    text[i] = static_cast<char16_t>(std::to_integer<unsigned>(buffer[2 * i]) |
                                    (std::to_integer<unsigned>(buffer[2 * i + 1]) << 8));
  return unicode::utf16_to_utf8(text);
}

std::optional<std::uint32_t> read_hklm_dword(platform::Registry& registry, std::string_view subkey,
                                             std::string_view value_name) {
  std::array<std::byte, 4> buffer{};
  const auto size = registry.read_machine_value(subkey, value_name, platform::RegistryType::dword, buffer);
  if (!size || *size != buffer.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(buffer[i]) << (8 * i);
  return value;
}

std::string windows_version_label(platform::Registry& registry) {
  const std::uint32_t build = parse_build(read_hklm_string(registry, CURRENT_VERSION_KEY, "CurrentBuildNumber").value_or(""));
  const std::uint32_t ubr = read_hklm_dword(registry, CURRENT_VERSION_KEY, "UBR").value_or(0);
  const std::string display = read_hklm_string(registry, CURRENT_VERSION_KEY, "DisplayVersion").value_or("");
  const char* name = build >= 22000 ? "Windows 11" : "Windows 10";
  const std::string label = collapse_double_spaces(fmt::format("{} {} ({}.{})", name, display, build, ubr));
  return first_characters(label, VERSION_LABEL_MAX_CHARACTERS);
}

}  // namespace wendloft
