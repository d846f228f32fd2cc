#pragma once
// Reading typed records from parsed JSON by the program's one rule:
//  - an object whose members match the fields by exact name; unknown members
//    are skipped whatever they hold; a known member given twice is an error;
//  - or an array holding the fields' values in declared order (its allowed
//    lengths are the record's own);
//  - a missing required field or a value of the wrong type fails the record;
//    null or missing optional fields stay unset.
// The first error wins and the caller keeps nothing of a failed record.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json/error.hpp"
#include "core/json/value.hpp"

namespace wendloft::json {

// How describing a value reads in error texts: "null", "string \"x\"", "integer `5`".
std::string describe(const Value& value);
Error type_error(const Value& value, std::string_view expected);

// Plain conversions with range checks; each names what it expected on failure.
std::expected<bool, Error> read_bool(const Value& value);
std::expected<double, Error> read_f64(const Value& value);
std::expected<std::string, Error> read_string(const Value& value);
std::expected<std::int64_t, Error> read_i64_in(const Value& value, std::int64_t min, std::int64_t max,
                                               std::string_view expected);
std::expected<std::uint64_t, Error> read_u64_in(const Value& value, std::uint64_t max, std::string_view expected);

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

// An integer of type T: a literal without fraction or exponent, within T's range.
template <std::integral T>
std::expected<T, Error> read_integer(const Value& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return read_bool(value);
  } else if constexpr (std::is_signed_v<T>) {
    auto v = read_i64_in(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), integer_name<T>());
    if (!v) return std::unexpected(v.error());
    return static_cast<T>(*v);
  } else {
    auto v = read_u64_in(value, std::numeric_limits<T>::max(), integer_name<T>());
    if (!v) return std::unexpected(v.error());
    return static_cast<T>(*v);
  }
}

// The default conversion for a field's type.
template <class T>
std::expected<T, Error> read_as(const Value& value);

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
std::expected<T, Error> read_as(const Value& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return read_bool(value);
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer<T>(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_string(value);
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    if (value.type != Type::array) return std::unexpected(type_error(value, "a sequence"));
    T items;
    items.reserve(value.items.size());
    for (const auto& element : value.items) {
      auto item = read_as<Item>(element);
      if (!item) return std::unexpected(item.error());
      items.push_back(std::move(*item));
    }
    return items;
  } else {
    static_assert(sizeof(T) == 0, "no default JSON conversion for this type");
  }
}

// How many elements the array form of a record may hold (max <= field count).
struct ArrayLength {
  std::size_t min;
  std::size_t max;
  static constexpr ArrayLength exactly(std::size_t n) { return {n, n}; }
};

class Record {
 public:
  // Binds `value` to the fields named, in declared order. `name` is the
  // record's name in error texts, for example "struct Level". `fields` must
  // outlive the Record (a static array of names).
  Record(const Value& value, std::string_view name, std::span<const std::string_view> fields, ArrayLength length);
  Record(const Value& value, std::string_view name, std::span<const std::string_view> fields)
      : Record(value, name, fields, ArrayLength::exactly(fields.size())) {}

  bool ok() const { return !error_; }
  // The value given for a field (null included), or nullptr when absent.
  const Value* find(std::size_t field) const { return ok() ? slots_[field] : nullptr; }

  // A field that must be present; `read` converts it.
  template <class T, class Read>
  Record& required_with(std::size_t field, T& out, Read read) {
    if (!ok()) return *this;
    const Value* value = slots_[field];
    if (value == nullptr) return fail(Error{"missing field `" + std::string(fields_[field]) + "`"});
    return store(read(*value), out);
  }
  template <class T>
  Record& required(std::size_t field, T& out) {
    return required_with(field, out, [](const Value& v) { return read_as<T>(v); });
  }

  // A field that may be missing or null, both leaving it unset.
  template <class T, class Read>
  Record& optional_with(std::size_t field, std::optional<T>& out, Read read) {
    if (!ok()) return *this;
    const Value* value = slots_[field];
    if (value == nullptr || value->is_null()) {
      out.reset();
      return *this;
    }
    auto read_value = read(*value);
    if (!read_value) return fail(std::move(read_value.error()));
    out = std::move(*read_value);
    return *this;
  }
  template <class T>
  Record& optional(std::size_t field, std::optional<T>& out) {
    return optional_with(field, out, [](const Value& v) { return read_as<T>(v); });
  }

  // A field that may be missing (keeping `out` as it is) but not null.
  template <class T>
  Record& defaulted(std::size_t field, T& out) {
    if (!ok() || slots_[field] == nullptr) return *this;
    return store(read_as<T>(*slots_[field]), out);
  }

  Record& fail(Error error) {
    if (!error_) error_ = std::move(error);
    return *this;
  }

  // The record, or the first error met while binding or reading it.
  template <class T>
  std::expected<T, Error> finish(T record) {
    if (error_) return std::unexpected(std::move(*error_));
    return record;
  }
  std::expected<void, Error> status() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }

 private:
  template <class R, class T>
  Record& store(std::expected<R, Error> read_value, T& out) {
    if (!read_value) return fail(std::move(read_value.error()));
    out = std::move(*read_value);
    return *this;
  }

  std::span<const std::string_view> fields_;
  std::vector<const Value*> slots_;
  std::optional<Error> error_;
};

}  // namespace wendloft::json
