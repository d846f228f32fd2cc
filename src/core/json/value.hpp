#pragma once
// A parsed or built JSON value. Objects keep their members in order, duplicates
// included, so readers can apply their own rules; numbers keep their literal text.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendloft::json {

enum class Type { null, boolean, number, string, array, object };

struct Member;

// Member is still incomplete inside Value: every member function that creates or
// destroys a member list is defined out of line, after Member.
struct Value {
  Type type = Type::null;
  bool boolean = false;
  // A string's contents, or a number's literal as written ("5", "-0.25", "1e3").
  std::string text;
  // A number's value as a 64-bit float.
  double number = 0.0;
  std::vector<Value> items;
  std::vector<Member> members;

  bool is_null() const { return type == Type::null; }
  // True for a number literal without fraction or exponent.
  bool is_integer_literal() const;
  // The first member with this key, or nullptr.
  const Value* find(std::string_view key) const;

  // Builders for values written as free-form objects.
  static Value null_value();
  static Value from_bool(bool value);
  static Value from_int(std::int64_t value);
  static Value from_uint(std::uint64_t value);
  static Value from_double(double value);
  static Value from_string(std::string value);
  static Value array();
  static Value array(std::vector<Value> items);
  static Value object();
  static Value object(std::vector<Member> members);
  // Appends a member to an object value.
  Value& set(std::string key, Value value);
};

struct Member {
  std::string key;
  Value value;
};

}  // namespace wendloft::json
