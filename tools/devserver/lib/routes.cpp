#include "devserver/lib/routes.hpp"

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft::devserver {

void reply_json(httplib::Response& res, int status, const json::Value& body) {
  res.status = status;
  res.set_content(json::to_compact(body), "application/json");
}

void reply_error(httplib::Response& res, int status, std::string_view code) {
  reply_json(res, status, json::Value::object().set("error", json::Value::from_string(std::string(code))));
}

void reply_empty(httplib::Response& res) { res.status = 204; }

std::optional<json::Value> object_body(const httplib::Request& req, httplib::Response& res) {
  auto value = json::parse(req.body);
  if (!value || value->type != json::Type::object) {
    reply_error(res, 400, "invalid");
    return std::nullopt;
  }
  return std::move(*value);
}

std::optional<Caller> authenticate(Store& store, const httplib::Request& req, httplib::Response& res) {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  if (header.starts_with(kBearer)) {
    if (auto device = store.device_by_token_hash(token_hash(header.substr(kBearer.size())))) {
      if (auto account = store.account_by_id(device->account_id)) return Caller{std::move(*account), std::move(*device)};
    }
  }
  reply_error(res, 401, "unauthorized");
  return std::nullopt;
}

httplib::Server::Handler for_caller(Store& store, CallerHandler handler) {
  return [&store, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    if (auto caller = authenticate(store, req, res)) handler(req, res, *caller);
  };
}

std::string now_text() { return format_utc_ms(now_unix_ms()); }

std::string text_member(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return member != nullptr && member->type == json::Type::string ? member->text : std::string();
}

}  // namespace wendloft::devserver
