// Server description, password accounts and the browser sign-in with its proof key.
#include <sodium.h>

#include <array>

#include "core/crypto/digest.hpp"
#include "core/json/record.hpp"
#include "core/time/unix_time.hpp"
#include "devserver/lib/routes.hpp"

namespace wendloft::devserver {
namespace {

using json::Value;

constexpr std::int64_t kCodeLifetimeMs = 10 * 60 * 1000;
constexpr std::string_view kCallback = "wendloft://auth-callback";

struct DeviceInfo {
  std::string install_id;
  std::string name;
  std::string platform;
};

std::expected<DeviceInfo, json::Error> read_device_info(const Value& v) {
  static constexpr std::array<std::string_view, 3> kFields{"install_id", "name", "platform"};
  DeviceInfo info;
  json::Record record(v, "device", kFields);
  record.required(0, info.install_id).required(1, info.name).required(2, info.platform);
  auto read = record.finish(std::move(info));
  if (read && (read->install_id.empty() || read->install_id.size() > 128 || read->name.size() > 200))
    return std::unexpected(json::Error{"device out of range"});
  return read;
}

std::optional<std::string> hash_password(const std::string& password) {
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::nullopt;
  return std::string(hash);
}

bool password_matches(const Account& account, const std::string& password) {
  return crypto_pwhash_str_verify(account.password_hash.c_str(), password.data(), password.size()) == 0;
}

// Signs a device in: the same install id of an account gets a fresh token.
std::string sign_in_device(Store& store, const std::string& account_id, const DeviceInfo& info) {
  const std::string token = random_token();
  Device device;
  device.id = random_id();
  device.account_id = account_id;
  device.install_id = info.install_id;
  device.name = info.name;
  device.platform = info.platform;
  device.token_hash = token_hash(token);
  store.sign_in_device(device);
  return token;
}

void reply_token(httplib::Response& res, const std::string& token) {
  reply_json(res, 200, Value::object().set("token", Value::from_string(token)));
}

std::string html_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string sign_in_page(const httplib::Request& req, std::string_view problem) {
  std::string hidden;
  for (const char* name : {"challenge", "platform", "name", "install_id"}) {
    hidden += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
              html_escape(req.get_param_value(name)) + "\">\n";
  }
  std::string page =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Wendloft sign-in</title></head><body>\n"
      "<h1>Sign in to the local Wendloft server</h1>\n";
  if (!problem.empty()) page += "<p role=\"alert\">" + html_escape(problem) + "</p>\n";
  page += "<form method=\"post\" action=\"/v1/auth/workos/authorize\">\n" + hidden +
          "<label>Username <input name=\"username\" autocomplete=\"username\"></label>\n"
          "<label>Password <input name=\"password\" type=\"password\" autocomplete=\"current-password\"></label>\n"
          "<button type=\"submit\">Sign in</button>\n</form>\n"
          "<p><a href=\"" +
          std::string(kCallback) + "?error=cancelled\">Cancel</a></p>\n</body></html>\n";
  return page;
}

}  // namespace

void add_auth_routes(httplib::Server& server, Context& context) {
  Store& store = context.store;

  server.Get("/v1/info", [&context](const httplib::Request&, httplib::Response& res) {
    reply_json(res, 200,
               Value::object()
                   .set("version", Value::from_string("dev"))
                   .set("mode", Value::from_string("selfHosted"))
                   .set("auth", Value::from_string(context.options.auth)));
  });

  server.Post("/v1/auth/login", [&store](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    const Value* username = body->find("username");
    const Value* password = body->find("password");
    const Value* device = body->find("device");
    auto info = device ? read_device_info(*device) : std::unexpected(json::Error{"missing device"});
    if (!username || username->type != json::Type::string || !password || password->type != json::Type::string ||
        !info) {
      reply_error(res, 400, "invalid");
      return;
    }
    std::lock_guard lock(store.mutex);
    auto account = store.account_by_username(username->text);
    if (!account || !password_matches(*account, password->text)) {
      reply_error(res, 401, "unauthorized");
      return;
    }
    reply_token(res, sign_in_device(store, account->id, *info));
  });

  server.Post("/v1/auth/register", [&store](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    const std::string username = text_member(*body, "username");
    const Value* password = body->find("password");
    const Value* device = body->find("device");
    auto info = device ? read_device_info(*device) : std::unexpected(json::Error{"missing device"});
    if (username.empty() || username.size() > 64 || !password || password->type != json::Type::string ||
        password->text.empty() || !info) {
      reply_error(res, 400, "invalid");
      return;
    }
    auto hash = hash_password(password->text);
    if (!hash) {
      reply_error(res, 500, "failed");
      return;
    }
    std::lock_guard lock(store.mutex);
    if (store.account_by_username(username)) {
      reply_error(res, 409, "username_taken");
      return;
    }
    Account account;
    account.id = random_id();
    account.username = username;
    account.password_hash = std::move(*hash);
    const std::string name = text_member(*body, "name");
    account.settings.name = name.empty() ? username : name;
    if (const std::string email = text_member(*body, "email"); !email.empty()) account.email = email;
    Change change = store.change();
    store.add_account(account);
    const std::string token = sign_in_device(store, account.id, *info);
    change.commit();
    reply_token(res, token);
  });

  server.Get("/v1/auth/workos/start", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("challenge").empty() || req.get_param_value("install_id").empty()) {
      res.status = 400;
      res.set_content("The sign-in address lacks its challenge or install id.\n", "text/plain");
      return;
    }
    res.set_content(sign_in_page(req, ""), "text/html; charset=utf-8");
  });

  server.Post("/v1/auth/workos/authorize", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto account = store.account_by_username(req.get_param_value("username"));
    if (!account || !password_matches(*account, req.get_param_value("password"))) {
      res.status = 401;
      res.set_content(sign_in_page(req, "That username and password don't match."), "text/html; charset=utf-8");
      return;
    }
    PendingCode pending{account->id,
                        req.get_param_value("challenge"),
                        req.get_param_value("install_id"),
                        req.get_param_value("name"),
                        req.get_param_value("platform"),
                        now_unix_ms() + kCodeLifetimeMs};
    const std::string code = random_token();
    store.codes[code] = std::move(pending);
    res.status = 302;
    res.set_header("Location", std::string(kCallback) + "?code=" + code);
  });

  server.Post("/v1/auth/workos/token", [&store](const httplib::Request& req, httplib::Response& res) {
    auto body = object_body(req, res);
    if (!body) return;
    const std::string code = text_member(*body, "code");
    const std::string verifier = text_member(*body, "verifier");
    std::lock_guard lock(store.mutex);
    auto it = store.codes.find(code);
    if (it == store.codes.end()) {
      reply_error(res, 400, "invalid_grant");
      return;
    }
    PendingCode pending = it->second;
    store.codes.erase(it);  // a code is good for one try
    const Sha256 digest = sha256_digest(verifier);
    const std::string challenge =
        base64url_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    if (pending.expires_ms < now_unix_ms() || challenge != pending.challenge || !store.account_by_id(pending.account_id)) {
      reply_error(res, 400, "invalid_grant");
      return;
    }
    reply_token(res, sign_in_device(store, pending.account_id, {pending.install_id, pending.name, pending.platform}));
  });
}

}  // namespace wendloft::devserver
