#include "webhost/lib/http_exchange.hpp"

#include <fmt/format.h>

namespace wendloft::webhost {

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

std::optional<RequestHead> parse_request_line(std::string_view line) {
  const std::size_t first = line.find(' ');
  const std::size_t second = line.find(' ', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  RequestHead head;
  head.method = std::string(line.substr(0, first));
  head.target = std::string(line.substr(first + 1, second - first - 1));
  const std::string_view version = line.substr(second + 1);
  if (!is_token(head.method) || !head.target.starts_with('/') || (version != "HTTP/1.1" && version != "HTTP/1.0"))
    return std::nullopt;
  for (char c : head.target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  return head;
}

const char* reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Content Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

std::optional<std::string_view> RequestHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equal_ignoring_case(key, name)) return value;
  return std::nullopt;
}

std::optional<RequestHead> parse_request_head(std::string_view head) {
  std::size_t end = head.find("\r\n");
  std::optional<RequestHead> parsed = parse_request_line(head.substr(0, end));
  if (!parsed) return std::nullopt;
  while (end != std::string_view::npos) {
    const std::size_t start = end + 2;
    end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return std::nullopt;
    parsed->headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1))));
  }
  return parsed;
}

std::optional<settings::WebResponse> refuse_foreign_request(const RequestHead& head, std::uint16_t port) {
  const auto forbidden = [] { return settings::build_web_response(403, "text/plain", "forbidden"); };
  const std::string numeric = fmt::format("127.0.0.1:{}", port);
  const std::string named = fmt::format("localhost:{}", port);
  const std::optional<std::string_view> host = head.header("host");
  if (!host || !(*host == numeric || equal_ignoring_case(*host, named))) return forbidden();
  if (!head.target.starts_with("/api")) return std::nullopt;
  const std::optional<std::string_view> origin = head.header("origin");
  if (origin && *origin != "http://" + numeric && !equal_ignoring_case(*origin, "http://" + named)) return forbidden();
  return std::nullopt;
}

std::string format_reply(const settings::WebResponse& reply, bool head_request) {
  const bool bodiless_status = (reply.status >= 100 && reply.status < 200) || reply.status == 204 || reply.status == 304;
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, reason_phrase(reply.status));
  for (const auto& [name, value] : reply.headers) out += fmt::format("{}: {}\r\n", name, value);
  if (!bodiless_status) out += fmt::format("content-length: {}\r\n", reply.body.size());
  out += "connection: close\r\n\r\n";
  if (!bodiless_status && !head_request) out += reply.body;
  return out;
}

}  // namespace wendloft::webhost
