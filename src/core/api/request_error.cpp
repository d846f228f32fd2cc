#include "core/api/request_error.hpp"

#include <fmt/format.h>

#include "core/text/unicode.hpp"

namespace wendloft {
namespace {

std::string quoted_code(const std::string& code) {
  std::string out = "\"";
  for (std::size_t offset = 0; offset < code.size();) {
    const auto scalar = unicode::decode_at(code, offset);
    const std::string_view bytes(code.data() + offset, scalar.length);
    offset += scalar.length;
    switch (scalar.valid ? scalar.code_point : U'\uFFFD') {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (!scalar.valid || unicode::must_escape(scalar.code_point)) {
          const char32_t shown = scalar.valid ? scalar.code_point : U'\uFFFD';
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(shown));
        } else {
          out += bytes;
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
