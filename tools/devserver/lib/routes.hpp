#pragma once
// What every route of the local server shares.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "devserver/lib/dev_server.hpp"
#include "devserver/lib/store.hpp"

namespace wendloft::devserver {

struct Context {
  Store& store;
  const ServerOptions& options;
  // Waits up to `duration`; false when the server is stopping meanwhile.
  std::function<bool(std::chrono::milliseconds duration)> wait;
};

// The account and device behind a request's bearer token, as read.
struct Caller {
  Account account;
  Device device;
};

void reply_json(httplib::Response& res, int status, const json::Value& body);
void reply_error(httplib::Response& res, int status, std::string_view code);
void reply_empty(httplib::Response& res);  // 204

// The body as one JSON object; else answers 400 "invalid" and gives nothing.
std::optional<json::Value> object_body(const httplib::Request& req, httplib::Response& res);

// With the store's mutex held: the caller, or 401 "unauthorized" answered.
std::optional<Caller> authenticate(Store& store, const httplib::Request& req, httplib::Response& res);

// A route for signed-in devices: runs `handler` with the store's mutex held
// for the caller; answers 401 "unauthorized" without a known token.
using CallerHandler = std::function<void(const httplib::Request&, httplib::Response&, Caller&)>;
httplib::Server::Handler for_caller(Store& store, CallerHandler handler);

std::string now_text();
std::string text_member(const json::Value& object, std::string_view key);

void add_auth_routes(httplib::Server& server, Context& context);
void add_account_routes(httplib::Server& server, Context& context);
void add_sync_routes(httplib::Server& server, Context& context);
void add_file_routes(httplib::Server& server, Context& context);

}  // namespace wendloft::devserver
