#pragma once
// Strict parsing of whole JSON documents.
#include <cstddef>
#include <expected>
#include <string_view>

#include "core/json/error.hpp"
#include "core/json/value.hpp"

namespace wendloft::json {

// Deeper documents fail cleanly instead of exhausting the stack.
inline constexpr std::size_t MAX_DEPTH = 128;

// Parses one JSON value followed only by white space. A leading byte-order
// mark, comments, invalid UTF-8, lone surrogate escapes and number literals
// that overflow a 64-bit float are errors.
std::expected<Value, Error> parse(std::string_view text);

}  // namespace wendloft::json
