#pragma once
// Writing optional fields of declared records: an unset field is written as null.
#include <optional>
#include <string>
#include <vector>

#include "core/json/writer.hpp"

namespace wendloft::json {

inline void write_optional(Writer& writer, const std::optional<double>& value) {
  if (value) writer.number(*value);
  else writer.null();
}

inline void write_optional(Writer& writer, const std::optional<bool>& value) {
  if (value) writer.boolean(*value);
  else writer.null();
}

inline void write_optional(Writer& writer, const std::optional<std::string>& value) {
  if (value) writer.string(*value);
  else writer.null();
}

inline void write_optional(Writer& writer, const std::optional<std::vector<std::string>>& value) {
  if (!value) {
    writer.null();
    return;
  }
  writer.begin_array();
  for (const auto& item : *value) writer.string(item);
  writer.end_array();
}

}  // namespace wendloft::json
