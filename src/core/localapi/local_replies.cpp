#include "core/localapi/local_replies.hpp"


namespace wendloft {

Response empty_reply() { return {200, json::Value::object()}; }

Response error_reply(std::uint16_t status, std::string_view code) {
  auto body = json::Value::object();
  body.set("error", json::Value::from_string(std::string(code)));
  return {status, std::move(body)};
}

Response request_error_reply(const RequestError& error) {
  switch (error.kind) {
    case RequestError::Kind::unauthorized: return error_reply(401, "unauthorized");
    case RequestError::Kind::transport: return error_reply(503, "offline");
    case RequestError::Kind::http: break;
  }
  return error_reply(error.status, error.code.value_or("http"));
}

std::optional<std::string> body_string_field(const std::optional<json::Value>& body, std::string_view key) {
  if (!body || body->type != json::Type::object) return std::nullopt;
  const json::Value* member = body->find(key);
  if (member == nullptr || member->type != json::Type::string) return std::nullopt;
  return member->text;
}

bool is_valid_id(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace wendloft
