#include "core/json/record.hpp"

#include <fmt/format.h>

#include <charconv>

namespace wendloft::json {

std::string describe(const Value& value) {
  switch (value.type) {
    case Type::null: return "null";
    case Type::boolean: return fmt::format("boolean `{}`", value.boolean ? "true" : "false");
    case Type::number:
      return value.is_integer_literal() ? fmt::format("integer `{}`", value.text)
                                        : fmt::format("floating point `{}`", value.text);
    case Type::string: {
      std::string quoted = value.text.size() > 40 ? value.text.substr(0, 40) + "..." : value.text;
      return fmt::format("string \"{}\"", quoted);
    }
    case Type::array: return "sequence";
    case Type::object: return "map";
  }
  return "value";
}

Error type_error(const Value& value, std::string_view expected) {
  return Error{fmt::format("invalid type: {}, expected {}", describe(value), expected)};
}

std::expected<bool, Error> read_bool(const Value& value) {
  if (value.type != Type::boolean) return std::unexpected(type_error(value, "a boolean"));
  return value.boolean;
}

std::expected<double, Error> read_f64(const Value& value) {
  if (value.type != Type::number) return std::unexpected(type_error(value, "f64"));
  return value.number;
}

std::expected<std::string, Error> read_string(const Value& value) {
  if (value.type != Type::string) return std::unexpected(type_error(value, "a string"));
  return value.text;
}

namespace {
Error range_error(const Value& value, std::string_view expected) {
  return Error{fmt::format("invalid value: {}, expected {}", describe(value), expected)};
}
}  // namespace

std::expected<std::int64_t, Error> read_i64_in(const Value& value, std::int64_t min, std::int64_t max,
                                               std::string_view expected) {
  if (!value.is_integer_literal()) return std::unexpected(type_error(value, expected));
  std::int64_t parsed = 0;
  const char* end = value.text.data() + value.text.size();
  const auto result = std::from_chars(value.text.data(), end, parsed);
  if (result.ec != std::errc{} || result.ptr != end || parsed < min || parsed > max)
    return std::unexpected(range_error(value, expected));
  return parsed;
}

std::expected<std::uint64_t, Error> read_u64_in(const Value& value, std::uint64_t max, std::string_view expected) {
  if (!value.is_integer_literal()) return std::unexpected(type_error(value, expected));
  std::uint64_t parsed = 0;
  const char* end = value.text.data() + value.text.size();
  const auto result = std::from_chars(value.text.data(), end, parsed);
  if (result.ec != std::errc{} || result.ptr != end || parsed > max) return std::unexpected(range_error(value, expected));
  return parsed;
}

Record::Record(const Value& value, std::string_view name, std::span<const std::string_view> fields, ArrayLength length)
    : fields_(fields), slots_(fields.size(), nullptr) {
  if (value.type == Type::object) {
    for (const auto& member : value.members) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (member.key != fields[i]) continue;
        if (slots_[i] != nullptr) {
          fail(Error{fmt::format("duplicate field `{}`", fields[i])});
          return;
        }
        slots_[i] = &member.value;
        break;
      }
    }
    return;
  }
  if (value.type == Type::array) {
    const std::size_t count = value.items.size();
    if (count < length.min || count > length.max) {
      fail(Error{fmt::format("invalid length {}, expected {} with {} element{}", count, name, length.max,
                             length.max == 1 ? "" : "s")});
      return;
    }
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) slots_[i] = &value.items[i];
    return;
  }
  fail(type_error(value, name));
}

}  // namespace wendloft::json
