#include "core/json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text/unicode.hpp"

namespace wendloft::json {

std::string format_f64(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // A whole number below 1e16 keeps its digits and ".0" where the shortest form
  // took an exponent ("100000.0", not "1e5"); it reads back the same.
  if (text.find('e') != std::string::npos && std::abs(value) < 1e16 && std::trunc(value) == value) {
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, fixed.ptr) + ".0";
  }
  // to_chars writes "1e+21" and "1e-07"; JSON's shortest form is "1e21" and "1e-7".
  if (const auto e = text.find('e'); e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string_view exponent(text.c_str() + e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
      negative = exponent.front() == '-';
      exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    return mantissa + "e" + (negative ? "-" : "") + std::string(exponent);
  }
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte >= 0x80) {
      const auto scalar = unicode::decode_at(text, offset);
      if (scalar.valid)
        out.append(text.substr(offset, scalar.length));
      else
        out += "\xEF\xBF\xBD";
      offset += scalar.length;
      continue;
    }
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++offset;
  }
  out += '"';
}

void Writer::newline_indent(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_elements_.empty()) return;
  if (has_elements_.back()) out_ += ',';
  has_elements_.back() = true;
  if (style_ == Style::pretty) newline_indent(has_elements_.size());
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  has_elements_.push_back(false);
}

void Writer::close(char bracket) {
  const bool had_elements = has_elements_.back();
  has_elements_.pop_back();
  if (style_ == Style::pretty && had_elements) newline_indent(has_elements_.size());
  out_ += bracket;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name) {
  before_value();
  append_quoted(out_, name);
  out_ += style_ == Style::pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void Writer::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void Writer::number(double value) {
  before_value();
  out_ += format_f64(value);
}

void Writer::string(std::string_view value) {
  before_value();
  append_quoted(out_, value);
}

void Writer::write_value(const Value& value, bool sort_keys) {
  switch (value.type) {
    case Type::null: null(); break;
    case Type::boolean: boolean(value.boolean); break;
    case Type::number:
      before_value();
      out_ += value.text;
      break;
    case Type::string: string(value.text); break;
    case Type::array:
      begin_array();
      for (const auto& item : value.items) write_value(item, sort_keys);
      end_array();
      break;
    case Type::object: {
      std::vector<const Member*> members;
      members.reserve(value.members.size());
      for (const auto& member : value.members) members.push_back(&member);
      if (sort_keys)
        std::stable_sort(members.begin(), members.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
      begin_object();
      for (const Member* member : members) {
        key(member->key);
        write_value(member->value, sort_keys);
      }
      end_object();
      break;
    }
  }
}

void Writer::value(const Value& value) { write_value(value, true); }
void Writer::value_in_order(const Value& value) { write_value(value, false); }

std::string to_compact(const Value& value) {
  Writer writer(Style::compact);
  writer.value(value);
  return writer.take();
}

std::string to_pretty(const Value& value) {
  Writer writer(Style::pretty);
  writer.value(value);
  return writer.take();
}

}  // namespace wendloft::json
