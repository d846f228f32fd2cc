#include "core/json/reader.hpp"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace wendloft::json {

namespace {

// Builds the order-preserving tree from the lexer's events, without recursion.
class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return add(Value{}); }
  bool boolean(bool value) override { return add(Value::from_bool(value)); }
  bool number_integer(number_integer_t value) override { return add(Value::from_int(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(Value::from_uint(value)); }
  bool number_float(number_float_t value, const string_t& literal) override {
    if (!std::isfinite(value)) return fail(fmt::format("number out of range: {}", literal));
    Value v;
    v.type = Type::number;
    v.number = value;
    v.text = literal;
    return add(std::move(v));
  }
  bool string(string_t& value) override { return add(Value::from_string(std::move(value))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Value::object()); }
  bool key(string_t& name) override {
    pending_key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
    if (error_.empty()) error_ = describe(position, error.what());
    return false;
  }

  const std::string& error() const { return error_; }
  Value take_root() { return std::move(root_); }

 private:
  static std::string describe(std::size_t position, std::string_view what) {
    // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 2: ...".
    if (const auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    return fmt::format("{} (at byte {})", what, position);
  }

  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  Value* place(Value value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.type == Type::array) {
      parent.items.push_back(std::move(value));
      return &parent.items.back();
    }
    parent.members.push_back(Member{std::move(pending_key_), std::move(value)});
    return &parent.members.back().value;
  }

  bool add(Value value) {
    place(std::move(value));
    return true;
  }

  bool open(Value container) {
    if (stack_.size() >= MAX_DEPTH) return fail(fmt::format("nesting deeper than {} levels", MAX_DEPTH));
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  Value root_;
  std::vector<Value*> stack_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

std::expected<Value, Error> parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(Error{"byte-order mark before the value (at byte 0)"});
  // The lexer takes a raw NUL for the end of the input; in JSON it is never valid,
  // outside a string or (unescaped) inside one.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return std::unexpected(Error{fmt::format("raw NUL byte (at byte {})", nul)});
  TreeBuilder builder;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& error) {
    return std::unexpected(Error{error.what()});
  }
  if (!ok) return std::unexpected(Error{builder.error().empty() ? "invalid JSON" : builder.error()});
  return builder.take_root();
}

}  // namespace wendloft::json
