#include "core/signin/text_routines.hpp"

#include "core/http/url.hpp"
#include "core/text/unicode.hpp"

namespace wendloft {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode_query_value(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 &&
               hex_value(raw[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool holds_white_space(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto scalar = unicode::decode_at(text, offset);
    if (unicode::is_white_space(scalar.code_point)) return true;
    offset += scalar.length;
  }
  return false;
}

}  // namespace

std::optional<std::string> query_param(std::string_view address, std::string_view name) {
  const std::size_t question = address.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = address.substr(question + 1);
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=') {
      std::string value = decode_query_value(part.substr(name.size() + 1));
      if (!unicode::is_valid_utf8(value)) return std::nullopt;
      return value;
    }
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (is_unreserved(c)) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::optional<std::string> normalize_server_url(std::string_view input) {
  const std::string_view trimmed = unicode::trim_white_space(input);
  if (trimmed.empty() || holds_white_space(trimmed)) return std::nullopt;
  std::string_view scheme = "https";
  std::string_view rest = trimmed;
  if (const std::size_t separator = trimmed.find("://"); separator != std::string_view::npos) {
    scheme = trimmed.substr(0, separator);
    rest = trimmed.substr(separator + 3);
  }
  while (rest.ends_with('/')) rest.remove_suffix(1);
  if ((scheme != "https" && scheme != "http") || rest.empty() || rest.starts_with('/')) return std::nullopt;
  std::string url = std::string(scheme) + "://" + std::string(rest);
  if (!is_allowed_url(url)) return std::nullopt;
  return url;
}

}  // namespace wendloft
