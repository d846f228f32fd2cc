#include "core/json/value.hpp"

#include "core/json/writer.hpp"

namespace wendloft::json {

bool Value::is_integer_literal() const {
  return type == Type::number && text.find_first_of(".eE") == std::string::npos;
}

const Value* Value::find(std::string_view key) const {
  for (const auto& member : members)
    if (member.key == key) return &member.value;
  return nullptr;
}

Value Value::from_bool(bool value) {
  Value v;
  v.type = Type::boolean;
  v.boolean = value;
  return v;
}

Value Value::from_int(std::int64_t value) {
  Value v;
  v.type = Type::number;
  v.text = std::to_string(value);
  v.number = static_cast<double>(value);
  return v;
}

Value Value::from_uint(std::uint64_t value) {
  Value v;
  v.type = Type::number;
  v.text = std::to_string(value);
  v.number = static_cast<double>(value);
  return v;
}

Value Value::from_double(double value) {
  Value v;
  v.type = Type::number;
  v.text = format_f64(value);
  v.number = value;
  if (v.text == "null") v.type = Type::null;
  return v;
}

Value Value::from_string(std::string value) {
  Value v;
  v.type = Type::string;
  v.text = std::move(value);
  return v;
}

Value Value::array() { return array(std::vector<Value>{}); }

Value Value::array(std::vector<Value> items) {
  Value v;
  v.type = Type::array;
  v.items = std::move(items);
  return v;
}

Value Value::null_value() { return {}; }

Value Value::object() { return object(std::vector<Member>{}); }

Value Value::object(std::vector<Member> members) {
  Value v;
  v.type = Type::object;
  v.members = std::move(members);
  return v;
}

Value& Value::set(std::string key, Value value) {
  members.push_back(Member{std::move(key), std::move(value)});
  return *this;
}

}  // namespace wendloft::json
