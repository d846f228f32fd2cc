// The account's own data: settings, partners, devices, reports, test mode, deletion.
#include <algorithm>
#include <cmath>

#include "core/json/record.hpp"
#include "core/time/unix_time.hpp"
#include "devserver/lib/routes.hpp"

namespace wendloft::devserver {
namespace {

using json::Value;

constexpr std::size_t kMaxPartners = 5;
constexpr std::int64_t kTestModeMs = 60 * 60 * 1000;
constexpr std::int64_t kSendNowSpacingMs = 10 * 60 * 1000;
constexpr int kReportDays = 30;

Value partner_json(const Partner& p) {
  return Value::object()
      .set("id", Value::from_string(p.id))
      .set("email", Value::from_string(p.email))
      .set("status", Value::from_string(p.status));
}

bool looks_like_email(const std::string& email) {
  const std::size_t at = email.find('@');
  if (at == 0 || at == std::string::npos || email.find('@', at + 1) != std::string::npos) return false;
  const std::size_t dot = email.find('.', at + 2);
  if (dot == std::string::npos || dot + 1 >= email.size()) return false;
  return std::none_of(email.begin(), email.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Applies the members given; any member of the wrong kind refuses the whole change.
bool apply_settings_change(const Value& body, Settings& settings) {
  Settings next = settings;
  for (const auto& member : body.members) {
    const Value& v = member.value;
    if (member.key == "name" || member.key == "tz") {
      if (v.type != json::Type::string || v.text.empty() || v.text.size() > 100) return false;
      (member.key == "name" ? next.name : next.tz) = v.text;
    } else if (member.key == "digest_freq") {
      if (v.type != json::Type::string || (v.text != "daily" && v.text != "weekly")) return false;
      next.digest_freq = v.text;
    } else if (member.key == "digest_hour") {
      auto hour = json::read_integer<std::uint8_t>(v);
      if (!hour || *hour > 23) return false;
      next.digest_hour = *hour;
    } else if (member.key == "thresholds") {
      static constexpr std::array<std::string_view, 2> kFields{"digest", "urgent"};
      json::Record record(v, "thresholds", kFields);
      record.required(0, next.digest).required(1, next.urgent);
      if (!record.ok() || next.digest < 0 || next.urgent > 1 || next.digest > next.urgent) return false;
    }
  }
  settings = std::move(next);
  return true;
}

Value report_json(const Event& e) {
  const Value& ev = e.event;
  std::string evidence = text_member(ev, "found");
  if (evidence.empty()) evidence = text_member(ev, "detail");
  if (evidence.empty()) evidence = text_member(ev, "trigger");
  const Value* score = ev.find("score");
  return Value::object()
      .set("id", Value::from_string(text_member(ev, "id")))
      .set("at", Value::from_string(text_member(ev, "at")))
      .set("where", Value::from_string(text_member(ev, "source")))
      .set("what", Value::from_string(text_member(ev, "category")))
      .set("evidence", Value::from_string(evidence))
      .set("confidence", score ? *score : Value::null_value())
      .set("status", Value::from_string(e.status))
      .set("reported_at", e.reported_at ? Value::from_string(*e.reported_at) : Value::null_value())
      .set("tier", Value::from_string(text_member(ev, "tier")))
      .set("test", Value::from_bool(text_member(ev, "category") == "test"))
      .set("false_alarm", Value::from_bool(e.false_alarm))
      .set("false_alarm_locked", Value::from_bool(e.false_alarm_locked));
}

}  // namespace

void add_account_routes(httplib::Server& server, Context& context) {
  Store& store = context.store;

  server.Get("/v1/settings", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    reply_json(res, 200, settings_json(caller->account.settings));
  });

  server.Put("/v1/settings", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    auto body = object_body(req, res);
    if (!body) return;
    if (!apply_settings_change(*body, caller->account.settings)) {
      reply_error(res, 400, "invalid");
      return;
    }
    if (!save_or_fail(store, res)) return;
    reply_json(res, 200, settings_json(caller->account.settings));
  });

  server.Get("/v1/partners", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    Value items = Value::array();
    for (const auto& p : caller->account.partners) items.items.push_back(partner_json(p));
    reply_json(res, 200, Value::object().set("items", std::move(items)));
  });

  server.Post("/v1/partners", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    auto body = object_body(req, res);
    if (!body) return;
    const std::string email = text_member(*body, "email");
    if (!looks_like_email(email)) {
      reply_error(res, 400, "invalid");
      return;
    }
    auto& partners = caller->account.partners;
    for (const auto& p : partners) {
      if (p.email == email) {
        reply_json(res, 200, partner_json(p));
        return;
      }
    }
    if (partners.size() >= kMaxPartners) {
      reply_error(res, 409, "too_many_partners");
      return;
    }
    partners.push_back({random_id(), email, "pending"});
    if (!save_or_fail(store, res)) return;
    reply_json(res, 200, partner_json(partners.back()));
  });

  server.Delete("/v1/partners/([A-Za-z0-9_-]{1,64})", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    auto& partners = caller->account.partners;
    const auto removed = std::erase_if(partners, [&](const Partner& p) { return p.id == req.matches[1].str(); });
    if (removed == 0) {
      reply_error(res, 404, "not_found");
      return;
    }
    if (!save_or_fail(store, res)) return;
    reply_empty(res);
  });

  server.Get("/v1/devices", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    Value items = Value::array();
    for (const auto& d : store.data.devices) {
      if (d.account_id != caller->account.id) continue;
      items.items.push_back(Value::object()
                                .set("id", Value::from_string(d.id))
                                .set("name", Value::from_string(d.name))
                                .set("platform", Value::from_string(d.platform))
                                .set("last_sync_at", d.last_sync_at ? Value::from_string(*d.last_sync_at)
                                                                    : Value::null_value()));
    }
    reply_json(res, 200, Value::object().set("items", std::move(items)));
  });

  server.Delete("/v1/devices/([A-Za-z0-9_-]{1,64})", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    const std::string account_id = caller->account.id;
    const auto removed = std::erase_if(store.data.devices, [&](const Device& d) {
      return d.account_id == account_id && d.id == req.matches[1].str();
    });
    if (removed == 0) {
      reply_error(res, 404, "not_found");
      return;
    }
    if (!save_or_fail(store, res)) return;
    reply_empty(res);
  });

  server.Get("/v1/reports", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    const std::string since = format_utc_ms(now_unix_ms() - std::int64_t{kReportDays} * 86'400'000);
    Value items = Value::array();
    for (auto it = store.data.events.rbegin(); it != store.data.events.rend(); ++it) {
      if (it->account_id == caller->account.id && it->received_at >= since) items.items.push_back(report_json(*it));
    }
    reply_json(res, 200, Value::object().set("items", std::move(items)).set("days", Value::from_int(kReportDays)));
  });

  server.Post("/v1/reports/send-now", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    Account& account = caller->account;
    const bool has_partner = std::any_of(account.partners.begin(), account.partners.end(),
                                         [](const Partner& p) { return p.status != "stopped"; });
    if (!has_partner) {
      reply_error(res, 409, "no_partner");
      return;
    }
    const std::string now = now_text();
    if (account.last_report_at &&
        *account.last_report_at > format_utc_ms(now_unix_ms() - kSendNowSpacingMs)) {
      reply_error(res, 429, "rate_limited");
      return;
    }
    std::int64_t sent = 0;
    for (auto& e : store.data.events) {
      if (e.account_id != account.id || e.status == "reported") continue;
      e.status = "reported";
      e.reported_at = now;
      e.false_alarm_locked = true;
      ++sent;
    }
    account.last_report_at = now;
    if (!save_or_fail(store, res)) return;
    reply_json(res, 200, Value::object().set("sent", Value::from_int(sent)));
  });

  server.Post("/v1/reports/([A-Za-z0-9_-]{1,64})/false-alarm",
              [&store](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(store.mutex);
                auto caller = authenticate(store, req, res);
                if (!caller) return;
                auto body = object_body(req, res);
                if (!body) return;
                const Value* mark = body->find("false_alarm");
                if (mark == nullptr || mark->type != json::Type::boolean) {
                  reply_error(res, 400, "invalid");
                  return;
                }
                for (auto& e : store.data.events) {
                  if (e.account_id != caller->account.id || text_member(e.event, "id") != req.matches[1].str())
                    continue;
                  if (e.false_alarm_locked) {
                    reply_error(res, 409, "locked");
                    return;
                  }
                  e.false_alarm = mark->boolean;
                  if (!save_or_fail(store, res)) return;
                  reply_json(res, 200, report_json(e));
                  return;
                }
                reply_error(res, 404, "not_found");
              });

  server.Post("/v1/test-mode", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    caller->account.settings.test_until = format_utc_ms(now_unix_ms() + kTestModeMs);
    if (!save_or_fail(store, res)) return;
    reply_json(res, 200, Value::object().set("test_until", Value::from_string(*caller->account.settings.test_until)));
  });

  server.Delete("/v1/test-mode", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    caller->account.settings.test_until.reset();
    if (!save_or_fail(store, res)) return;
    reply_empty(res);
  });

  server.Delete("/v1/account", [&store](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(store.mutex);
    auto caller = authenticate(store, req, res);
    if (!caller) return;
    const std::string account_id = caller->account.id;
    std::erase_if(store.data.devices, [&](const Device& d) { return d.account_id == account_id; });
    std::erase_if(store.data.events, [&](const Event& e) { return e.account_id == account_id; });
    std::erase_if(store.data.accounts, [&](const Account& a) { return a.id == account_id; });
    if (!save_or_fail(store, res)) return;
    reply_empty(res);
  });
}

}  // namespace wendloft::devserver
