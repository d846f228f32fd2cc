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

  server.Get("/v1/settings", for_caller(store, [](const httplib::Request&, httplib::Response& res, Caller& caller) {
    reply_json(res, 200, settings_json(caller.account.settings));
  }));

  server.Put("/v1/settings", for_caller(store, [&store](const httplib::Request& req, httplib::Response& res,
                                                        Caller& caller) {
    auto body = object_body(req, res);
    if (!body) return;
    Settings& settings = caller.account.settings;
    if (!apply_settings_change(*body, settings)) {
      reply_error(res, 400, "invalid");
      return;
    }
    store.save_settings(caller.account.id, settings);
    reply_json(res, 200, settings_json(settings));
  }));

  server.Get("/v1/partners", for_caller(store, [](const httplib::Request&, httplib::Response& res, Caller& caller) {
    Value items = Value::array();
    for (const auto& p : caller.account.partners) items.items.push_back(partner_json(p));
    reply_json(res, 200, Value::object().set("items", std::move(items)));
  }));

  server.Post("/v1/partners", for_caller(store, [&store](const httplib::Request& req, httplib::Response& res,
                                                         Caller& caller) {
    auto body = object_body(req, res);
    if (!body) return;
    const std::string email = text_member(*body, "email");
    if (!looks_like_email(email)) {
      reply_error(res, 400, "invalid");
      return;
    }
    const auto& partners = caller.account.partners;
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
    const Partner partner{random_id(), email, "pending"};
    store.add_partner(caller.account.id, partner);
    reply_json(res, 200, partner_json(partner));
  }));

  server.Delete("/v1/partners/([A-Za-z0-9_-]{1,64})",
                for_caller(store, [&store](const httplib::Request& req, httplib::Response& res, Caller& caller) {
                  if (!store.remove_partner(caller.account.id, req.matches[1].str())) {
                    reply_error(res, 404, "not_found");
                    return;
                  }
                  reply_empty(res);
                }));

  server.Get("/v1/devices", for_caller(store, [&store](const httplib::Request&, httplib::Response& res,
                                                       Caller& caller) {
    Value items = Value::array();
    for (const auto& d : store.devices_of(caller.account.id)) {
      items.items.push_back(Value::object()
                                .set("id", Value::from_string(d.id))
                                .set("name", Value::from_string(d.name))
                                .set("platform", Value::from_string(d.platform))
                                .set("last_sync_at", d.last_sync_at ? Value::from_string(*d.last_sync_at)
                                                                    : Value::null_value()));
    }
    reply_json(res, 200, Value::object().set("items", std::move(items)));
  }));

  server.Delete("/v1/devices/([A-Za-z0-9_-]{1,64})",
                for_caller(store, [&store](const httplib::Request& req, httplib::Response& res, Caller& caller) {
                  if (!store.remove_device(caller.account.id, req.matches[1].str())) {
                    reply_error(res, 404, "not_found");
                    return;
                  }
                  reply_empty(res);
                }));

  server.Get("/v1/reports", for_caller(store, [&store](const httplib::Request&, httplib::Response& res,
                                                       Caller& caller) {
    const std::string since = format_utc_ms(now_unix_ms() - std::int64_t{kReportDays} * 86'400'000);
    Value items = Value::array();
    for (const auto& e : store.events_of(caller.account.id, since)) items.items.push_back(report_json(e));
    reply_json(res, 200, Value::object().set("items", std::move(items)).set("days", Value::from_int(kReportDays)));
  }));

  server.Post("/v1/reports/send-now", for_caller(store, [&store](const httplib::Request&, httplib::Response& res,
                                                                 Caller& caller) {
    const Account& account = caller.account;
    const bool has_partner = std::any_of(account.partners.begin(), account.partners.end(),
                                         [](const Partner& p) { return p.status != "stopped"; });
    if (!has_partner) {
      reply_error(res, 409, "no_partner");
      return;
    }
    if (account.last_report_at && *account.last_report_at > format_utc_ms(now_unix_ms() - kSendNowSpacingMs)) {
      reply_error(res, 429, "rate_limited");
      return;
    }
    const std::int64_t sent = store.mark_reported(account.id, now_text());
    reply_json(res, 200, Value::object().set("sent", Value::from_int(sent)));
  }));

  server.Post("/v1/reports/([A-Za-z0-9_-]{1,64})/false-alarm",
              for_caller(store, [&store](const httplib::Request& req, httplib::Response& res, Caller& caller) {
                auto body = object_body(req, res);
                if (!body) return;
                const Value* mark = body->find("false_alarm");
                if (mark == nullptr || mark->type != json::Type::boolean) {
                  reply_error(res, 400, "invalid");
                  return;
                }
                const std::string id = req.matches[1].str();
                auto event = store.event_of(caller.account.id, id);
                if (!event) {
                  reply_error(res, 404, "not_found");
                  return;
                }
                if (event->false_alarm_locked) {
                  reply_error(res, 409, "locked");
                  return;
                }
                store.set_false_alarm(caller.account.id, id, mark->boolean);
                event->false_alarm = mark->boolean;
                reply_json(res, 200, report_json(*event));
              }));

  server.Post("/v1/test-mode", for_caller(store, [&store](const httplib::Request&, httplib::Response& res,
                                                          Caller& caller) {
    Settings& settings = caller.account.settings;
    settings.test_until = format_utc_ms(now_unix_ms() + kTestModeMs);
    store.save_settings(caller.account.id, settings);
    reply_json(res, 200, Value::object().set("test_until", Value::from_string(*settings.test_until)));
  }));

  server.Delete("/v1/test-mode", for_caller(store, [&store](const httplib::Request&, httplib::Response& res,
                                                            Caller& caller) {
    caller.account.settings.test_until.reset();
    store.save_settings(caller.account.id, caller.account.settings);
    reply_empty(res);
  }));

  // Its partners, devices, events and notices go with it.
  server.Delete("/v1/account", for_caller(store, [&store](const httplib::Request&, httplib::Response& res,
                                                          Caller& caller) {
    store.remove_account(caller.account.id);
    reply_empty(res);
  }));
}

}  // namespace wendloft::devserver
