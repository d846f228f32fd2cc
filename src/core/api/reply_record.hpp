#pragma once
// The server's small JSON reply records, read by the program's one record rule:
// a whole JSON document, then the record's fields by exact name or array position.
#include <expected>
#include <functional>
#include <string_view>
#include <utility>

#include "core/json/error.hpp"
#include "core/json/reader.hpp"
#include "core/json/value.hpp"

namespace wendloft {

// Parses `body` as one whole document and reads it with `read`.
template <class Read>
auto read_reply(std::string_view body, Read read) -> decltype(read(std::declval<const json::Value&>())) {
  auto value = json::parse(body);
  if (!value) return std::unexpected(value.error());
  return read(*value);
}

}  // namespace wendloft
