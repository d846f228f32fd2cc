#include "core/api/request_error.hpp"

#include <fmt/format.h>

namespace wendloft {
namespace {

std::string quoted_code(const std::string& code) {
  std::string out = "\"";
  for (char c : code) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string to_text(const RequestError& error) {
  switch (error.kind) {
    case RequestError::Kind::unauthorized: return "Unauthorized";
    case RequestError::Kind::transport: return "Transport";
    case RequestError::Kind::http: break;
  }
  const std::string code = error.code ? "Some(" + quoted_code(*error.code) + ")" : "None";
  return fmt::format("Http {{ status: {}, code: {} }}", error.status, code);
}

}  // namespace wendloft
