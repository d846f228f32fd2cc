#include "core/http/url.hpp"

#include <array>
#include <charconv>

#include "core/text/ascii.hpp"

namespace wendloft {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Letters, digits, '-', '.', '_' and non-ASCII bytes (international names).
bool is_name_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '-' || c == '.' ||
         c == '_';
}

bool is_host_name(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!is_name_byte(c)) return false;
  }
  return true;
}

// Four decimal parts of one to three digits, no leading zeros, each at most 255.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text) {
  std::array<std::uint8_t, 4> octets{};
  for (std::size_t part = 0; part < 4; ++part) {
    std::size_t length = 0;
    while (length < text.size() && is_digit(text[length])) ++length;
    if (length == 0 || length > 3 || (length > 1 && text[0] == '0')) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < length; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value > 255) return std::nullopt;
    octets[part] = static_cast<std::uint8_t>(value);
    text.remove_prefix(length);
    if (part < 3) {
      if (text.empty() || text[0] != '.') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return std::nullopt;
  return octets;
}

// RFC 4291 text forms: eight groups of one to four hex digits, one "::" for a
// run of zero groups, and optionally a dotted IPv4 address in place of the last two.
std::optional<std::array<std::uint8_t, 16>> parse_ipv6(std::string_view text) {
  std::array<std::uint16_t, 8> groups{};
  std::size_t count = 0;
  std::optional<std::size_t> gap;  // where "::" stands, in groups
  if (text.starts_with("::")) {
    gap = 0;
    text.remove_prefix(2);
  } else if (text.starts_with(":")) {
    return std::nullopt;
  }
  while (!text.empty()) {
    if (count == 8) return std::nullopt;
    std::size_t length = 0;
    while (length < text.size() && is_hex_digit(text[length])) ++length;
    if (length < text.size() && text[length] == '.') {
      // A trailing IPv4 address fills two groups.
      if (count > 6) return std::nullopt;
      auto v4 = parse_ipv4(text);
      if (!v4) return std::nullopt;
      groups[count++] = static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]);
      groups[count++] = static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]);
      text = {};
      break;
    }
    if (length == 0 || length > 4) return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + length, value, 16);
    groups[count++] = static_cast<std::uint16_t>(value);
    text.remove_prefix(length);
    if (text.empty()) break;
    if (text.starts_with("::")) {
      if (gap) return std::nullopt;
      gap = count;
      text.remove_prefix(2);
    } else if (text[0] == ':') {
      text.remove_prefix(1);
      if (text.empty()) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  std::array<std::uint16_t, 8> full{};
  if (gap) {
    if (count >= 8) return std::nullopt;
    const std::size_t tail = count - *gap;
    for (std::size_t i = 0; i < *gap; ++i) full[i] = groups[i];
    for (std::size_t i = 0; i < tail; ++i) full[8 - tail + i] = groups[*gap + i];
  } else {
    if (count != 8) return std::nullopt;
    full = groups;
  }
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(full[i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(full[i] & 0xFF);
  }
  return bytes;
}

}  // namespace

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 65'535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<UrlTarget> split_url(std::string_view url) {
  UrlTarget target;
  if (url.starts_with(kHttps)) {
    target.secure = true;
    target.port = 443;
    url.remove_prefix(kHttps.size());
  } else if (url.starts_with(kHttp)) {
    target.port = 80;
    url.remove_prefix(kHttp.size());
  } else {
    return std::nullopt;
  }
  const std::size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  target.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  // Spaces and control characters would change the request line itself.
  for (char c : target.path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
  }

  std::optional<std::string_view> port_text;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view literal = authority.substr(1, close - 1);
    if (!parse_ipv6(literal)) return std::nullopt;
    target.host = std::string(literal);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return std::nullopt;
      port_text = rest.substr(1);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
    const std::string_view host = authority.substr(0, colon);
    if (!is_host_name(host)) return std::nullopt;
    target.host = std::string(host);
  }
  if (port_text) {
    auto port = parse_port(*port_text);
    if (!port) return std::nullopt;
    target.port = *port;
  }
  return target;
}

bool is_local_or_private_host(std::string_view host) {
  if (equals_ascii_case_insensitive(host, "localhost")) return true;
  if (auto v4 = parse_ipv4(host)) {
    const auto [a, b, c, d] = *v4;
    (void)c;
    (void)d;
    return a == 10 || a == 127 || (a == 100 && b >= 64 && b <= 127) || (a == 172 && b >= 16 && b <= 31) ||
           (a == 192 && b == 168);
  }
  if (auto v6 = parse_ipv6(host)) {
    constexpr std::array<std::uint8_t, 16> kLoopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return *v6 == kLoopback || ((*v6)[0] & 0xFE) == 0xFC;
  }
  return false;
}

bool is_allowed_url(std::string_view url) {
  if (url.size() <= 6) return false;
  auto target = split_url(url);
  if (!target) return false;
  return target->secure || is_local_or_private_host(target->host);
}

}  // namespace wendloft
