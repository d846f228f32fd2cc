#pragma once
// JSON output: compact or pretty (two blanks per level), never failing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"

namespace wendloft::json {

// The shortest text that reads back to the same 64-bit value, with ".0" on
// whole numbers ("5.0", "0.6", "1e21", "1e-7"); "null" when not finite.
std::string format_f64(double value);

// Appends `text` as a JSON string: quote, backslash and control characters
// escaped, invalid UTF-8 replaced by U+FFFD.
void append_quoted(std::string& out, std::string_view text);

enum class Style { compact, pretty };

class Writer {
 public:
  explicit Writer(Style style = Style::compact) : style_(style) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void number(double value);
  void string(std::string_view value);

  // A free-form value: object members in ascending byte order of their keys.
  void value(const Value& value);
  // A value exactly as it stands: members in their own order.
  void value_in_order(const Value& value);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_indent(std::size_t depth);
  void write_value(const Value& value, bool sort_keys);

  Style style_;
  std::string out_;
  // Per open container: whether it holds an element yet.
  std::vector<bool> has_elements_;
  bool after_key_ = false;
};

// Compact and pretty texts of a free-form value.
std::string to_compact(const Value& value);
std::string to_pretty(const Value& value);

}  // namespace wendloft::json
