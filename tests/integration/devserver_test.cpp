// The local server answers the requests the agent and its settings page make.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "core/crypto/digest.hpp"
#include "core/http/request.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/signin/text_routines.hpp"
#include "core/thresholds/thresholds.hpp"
#include "devserver/lib/database.hpp"
#include "devserver/lib/socket_calls.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

struct Answer {
  int status = 0;
  json::Value body;
  std::string text;
};

class DevServerTest : public test::LocalServerTest {
 protected:
  Answer call(std::string_view method, std::string_view path, std::optional<std::string> token = std::nullopt,
              std::optional<std::string> body = std::nullopt) {
    std::optional<std::string_view> token_view;
    if (token) token_view = *token;
    std::optional<std::string_view> body_view;
    if (body) body_view = *body;
    auto reply = http_request(*http_, method, url(path), token_view, body_view);
    if (!reply) {
      ADD_FAILURE() << method << " " << path << ": no reply";
      return {};
    }
    Answer answer{reply->status, {}, reply->body};
    if (auto value = json::parse(reply->body)) answer.body = std::move(*value);
    return answer;
  }

  static std::string text(const json::Value& v, std::string_view key) {
    const json::Value* member = v.find(key);
    return member ? member->text : std::string("<missing>");
  }

  static std::string event(std::string_view id, std::string_view tier = "digest", std::string_view extra = "") {
    return R"({"id":")" + std::string(id) + R"(","at":"2026-01-02T03:04:05.006Z","source":"example.com",)" +
           R"("category":"sexual","score":0.75,"tier":")" + std::string(tier) + "\"" + std::string(extra) + "}";
  }

  static std::string sync_body(const std::string& events) {
    return R"({"heartbeat":{"at":"2026-01-02T03:04:05.006Z","sharing":true,"os":"Windows 11","app_version":"0.3.2"},)"
           R"("events":[)" + events + "]}";
  }
};

TEST_F(DevServerTest, PasswordAccountsSignDevicesIn) {
  EXPECT_EQ(text(call("GET", "/v1/info").body, "auth"), "local");
  const std::string token = register_account("ann");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(call("GET", "/v1/settings", token).status, 200);

  const std::string login = R"({"device":{"install_id":"install-2","name":"Laptop","platform":"windows"},)"
                            R"("password":"secret-pw","username":"ann"})";
  auto signed_in = call("POST", "/v1/auth/login", std::nullopt, login);
  EXPECT_EQ(signed_in.status, 200);
  EXPECT_NE(text(signed_in.body, "token"), token);

  struct Case {
    const char* path;
    const char* body;
    int status;
    const char* code;
  };
  for (const Case& c : {
           Case{"/v1/auth/login", R"({"device":{"install_id":"i","name":"n","platform":"windows"},"password":"nope","username":"ann"})", 401, "unauthorized"},
           Case{"/v1/auth/login", R"({"device":{"install_id":"i","name":"n","platform":"windows"},"password":"x","username":"bob"})", 401, "unauthorized"},
           Case{"/v1/auth/login", R"({"password":"secret-pw","username":"ann"})", 400, "invalid"},
           Case{"/v1/auth/register", R"({"device":{"install_id":"i","name":"n","platform":"windows"},"name":"A","password":"pw","username":"ann"})", 409, "username_taken"},
           Case{"/v1/auth/register", "not json", 400, "invalid"},
       }) {
    auto answer = call("POST", c.path, std::nullopt, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(text(answer.body, "error"), c.code) << c.body;
  }
  // The data folder holds no password and no token in the clear, nor anything else
  // beside the store's own files (changes may still sit in the write-ahead log).
  std::string stored;
  for (const auto& entry : std::filesystem::directory_iterator(data_.path() / "server")) {
    if (entry.is_regular_file()) stored += test::read_file(entry.path());
  }
  EXPECT_NE(stored.find("ann"), std::string::npos);
  EXPECT_EQ(stored.find("secret-pw"), std::string::npos);
  EXPECT_EQ(stored.find(token), std::string::npos);
}

TEST_F(DevServerTest, EveryAccountRouteNeedsAKnownToken) {
  const char* routes[][2] = {{"POST", "/v1/sync"},        {"POST", "/v1/monitoring"},       {"GET", "/v1/config?client=windows"},
                             {"GET", "/v1/model?slot=win-marqo"}, {"GET", "/v1/model/a.onnx"}, {"GET", "/v1/settings"},
                             {"PUT", "/v1/settings"},     {"GET", "/v1/partners"},          {"POST", "/v1/partners"},
                             {"DELETE", "/v1/partners/p1"}, {"GET", "/v1/devices"},          {"DELETE", "/v1/devices/d1"},
                             {"GET", "/v1/reports"},      {"POST", "/v1/reports/send-now"}, {"POST", "/v1/reports/r1/false-alarm"},
                             {"POST", "/v1/test-mode"},   {"DELETE", "/v1/test-mode"},      {"DELETE", "/v1/account"}};
  for (const auto& [method, path] : routes) {
    auto answer = call(method, path, "unknown-token", "{}");
    EXPECT_EQ(answer.status, 401) << method << " " << path;
    EXPECT_EQ(text(answer.body, "error"), "unauthorized") << method << " " << path;
  }
}

TEST_F(DevServerTest, SyncStoresEventsAndAnswersWithSettings) {
  const std::string token = register_account("sam");
  auto synced = call("POST", "/v1/sync", token, sync_body(event("e1", "urgent") + "," + event("e2", "digest", R"(,"looks":2,"found":"word")")));
  ASSERT_EQ(synced.status, 200) << synced.text;
  const json::Value* settings = synced.body.find("settings");
  ASSERT_NE(settings, nullptr);
  // The agent reads it as its server settings document.
  auto read = read_server_settings(*settings);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->name, "sam");
  EXPECT_EQ(read->thresholds.digest, 0.6);
  EXPECT_EQ(read->thresholds.urgent, 0.9);
  EXPECT_FALSE(read->test_until);

  // The same batch again (a lost reply) is taken once; an empty batch is a heartbeat.
  EXPECT_EQ(call("POST", "/v1/sync", token, sync_body(event("e1", "urgent"))).status, 200);
  EXPECT_EQ(call("POST", "/v1/sync", token, sync_body("")).status, 200);

  auto reports = call("GET", "/v1/reports", token);
  ASSERT_EQ(reports.status, 200);
  const json::Value* items = reports.body.find("items");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->items.size(), 2u);
  EXPECT_EQ(text(items->items[0], "id"), "e2");
  EXPECT_EQ(text(items->items[0], "status"), "next_report");
  EXPECT_EQ(text(items->items[0], "evidence"), "word");
  EXPECT_EQ(text(items->items[1], "status"), "emailed");

  auto devices = call("GET", "/v1/devices", token);
  ASSERT_EQ(devices.body.find("items")->items.size(), 1u);
  EXPECT_NE(text(devices.body.find("items")->items[0], "last_sync_at"), "<missing>");
}

TEST_F(DevServerTest, MalformedSyncsAreRefusedWholeWith400) {
  const std::string token = register_account("max");
  for (const std::string& body : {
           sync_body(event("ok") + "," + R"({"id":"bad","at":"x","source":"s","category":"sexual","score":"high","tier":"digest"})"),
           sync_body(event("ok") + "," + event("x", "sometime")),
           sync_body(R"({"id":"x","at":"a","source":"s","category":"c","score":1.5,"tier":"digest"})"),
           sync_body(event("x", "digest", R"(,"looks":256)")),
           sync_body(R"({"id":"x","at":"a","category":"c","score":0.5,"tier":"digest"})"),
           sync_body(event("x") + "," + event("x", "digest", R"(,"id":"again")")),
       }) {
    auto answer = call("POST", "/v1/sync", token, body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(text(answer.body, "error"), "invalid_event") << body;
  }
  for (const std::string body : {R"({"events":[]})", R"({"heartbeat":{"at":"a","sharing":"yes","os":"o","app_version":"v"},"events":[]})", "[]"}) {
    EXPECT_EQ(call("POST", "/v1/sync", token, body).status, 400) << body;
  }
  auto reports = call("GET", "/v1/reports", token);
  EXPECT_TRUE(reports.body.find("items")->items.empty());
}

TEST_F(DevServerTest, ARestartKeepsAccountsDevicesAndEvents) {
  const std::string token = register_account("rita");
  ASSERT_EQ(call("POST", "/v1/sync", token, sync_body(event("kept"))).status, 200);
  ASSERT_EQ(call("PUT", "/v1/settings", token, R"({"digest_hour":21})").status, 200);
  restart();
  auto reports = call("GET", "/v1/reports", token);
  ASSERT_EQ(reports.status, 200);
  ASSERT_EQ(reports.body.find("items")->items.size(), 1u);
  EXPECT_EQ(text(reports.body.find("items")->items[0], "id"), "kept");
  EXPECT_EQ(call("GET", "/v1/settings", token).body.find("digest_hour")->text, "21");
}

TEST_F(DevServerTest, ADamagedStoreStopsTheStartInsteadOfBeingOverwritten) {
  server_->stop();
  const auto store = data_.path() / "server" / "store.db";
  const std::string damaged = "[{\"id\":" + std::string(5000, 'x');
  test::write_file(store, damaged);
  for (const auto& suffix : {"-wal", "-shm"}) std::filesystem::remove(store.string() + suffix);
  devserver::DevServer broken({data_.path() / "server", "local", {}});
  auto started = broken.start();
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().find("store.db"), std::string::npos) << started.error();
  EXPECT_EQ(test::read_file(store), damaged);
}

TEST_F(DevServerTest, AChangeTheStoreRefusesIsAnsweredStorageAndLeavesNothingBehind) {
  const std::string token = register_account("ola");
  {
    // The events of a sync go in before the heartbeat, which then fails.
    devserver::Database db;
    db.open(data_.path() / "server" / "store.db");
    db.execute("CREATE TRIGGER refuse_heartbeat BEFORE UPDATE ON devices BEGIN SELECT RAISE(ABORT, 'no'); END");
  }
  auto refused = call("POST", "/v1/sync", token, sync_body(event("lost")));
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(text(refused.body, "error"), "storage");
  EXPECT_TRUE(call("GET", "/v1/reports", token).body.find("items")->items.empty());
  EXPECT_EQ(call("GET", "/v1/settings", token).status, 200);
}

TEST_F(DevServerTest, SettingsChangeOnlyWithValidValues) {
  const std::string token = register_account("tess");
  auto changed = call("PUT", "/v1/settings", token,
                      R"({"tz":"Europe/Berlin","digest_freq":"weekly","thresholds":{"digest":0.5,"urgent":0.8}})");
  ASSERT_EQ(changed.status, 200);
  auto read = read_server_settings(changed.body);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->tz, "Europe/Berlin");
  EXPECT_EQ(read->digest_freq, "weekly");
  EXPECT_EQ(read->thresholds.digest, 0.5);
  for (const char* body : {R"({"digest_hour":24})", R"({"digest_hour":7.5})", R"({"digest_freq":"hourly"})",
                           R"({"thresholds":{"digest":0.9,"urgent":0.5}})", R"({"tz":5})", R"({"tz":"UTC","digest_hour":-1})"}) {
    EXPECT_EQ(call("PUT", "/v1/settings", token, body).status, 400) << body;
  }
  EXPECT_EQ(text(call("GET", "/v1/settings", token).body, "tz"), "Europe/Berlin");
}

TEST_F(DevServerTest, PartnersReportsAndTestMode) {
  const std::string token = register_account("una");
  EXPECT_EQ(call("POST", "/v1/reports/send-now", token).status, 409);
  EXPECT_EQ(call("POST", "/v1/partners", token, R"({"email":"not-an-address"})").status, 400);
  auto partner = call("POST", "/v1/partners", token, R"({"email":"pal@example.com"})");
  ASSERT_EQ(partner.status, 200);
  EXPECT_EQ(text(partner.body, "status"), "pending");
  EXPECT_EQ(call("GET", "/v1/partners", token).body.find("items")->items.size(), 1u);

  ASSERT_EQ(call("POST", "/v1/sync", token, sync_body(event("r1"))).status, 200);
  auto marked = call("POST", "/v1/reports/r1/false-alarm", token, R"({"false_alarm":true})");
  ASSERT_EQ(marked.status, 200);
  EXPECT_TRUE(marked.body.find("false_alarm")->boolean);
  EXPECT_EQ(call("POST", "/v1/reports/r1/false-alarm", token, R"({"false_alarm":"yes"})").status, 400);
  EXPECT_EQ(call("POST", "/v1/reports/zz/false-alarm", token, R"({"false_alarm":true})").status, 404);

  EXPECT_EQ(call("POST", "/v1/reports/send-now", token).status, 200);
  EXPECT_EQ(call("POST", "/v1/reports/send-now", token).status, 429);
  EXPECT_EQ(call("POST", "/v1/reports/r1/false-alarm", token, R"({"false_alarm":false})").status, 409);
  EXPECT_EQ(text(call("GET", "/v1/reports", token).body.find("items")->items[0], "status"), "reported");

  auto test_mode = call("POST", "/v1/test-mode", token);
  ASSERT_EQ(test_mode.status, 200);
  EXPECT_EQ(text(test_mode.body, "test_until").size(), 24u);
  EXPECT_EQ(text(call("GET", "/v1/settings", token).body, "test_until"), text(test_mode.body, "test_until"));
  EXPECT_EQ(call("DELETE", "/v1/test-mode", token).status, 204);
  EXPECT_TRUE(call("GET", "/v1/settings", token).body.find("test_until")->is_null());

  EXPECT_EQ(call("DELETE", "/v1/partners/" + text(partner.body, "id"), token).status, 204);
  EXPECT_EQ(call("DELETE", "/v1/partners/" + text(partner.body, "id"), token).status, 404);
}

TEST_F(DevServerTest, RemovingADeviceOrTheAccountEndsItsToken) {
  const std::string first = register_account("vic", "install-a");
  const std::string login = R"({"device":{"install_id":"install-b","name":"Other","platform":"windows"},)"
                            R"("password":"secret-pw","username":"vic"})";
  const std::string second = text(call("POST", "/v1/auth/login", std::nullopt, login).body, "token");
  auto devices = call("GET", "/v1/devices", first).body.find("items")->items;
  ASSERT_EQ(devices.size(), 2u);
  const std::string other_id = text(devices[0], "name") == "Other" ? text(devices[0], "id") : text(devices[1], "id");
  EXPECT_EQ(call("DELETE", "/v1/devices/" + other_id, first).status, 204);
  EXPECT_EQ(call("GET", "/v1/settings", second).status, 401);
  EXPECT_EQ(call("DELETE", "/v1/account", first).status, 204);
  EXPECT_EQ(call("GET", "/v1/settings", first).status, 401);
  EXPECT_EQ(call("POST", "/v1/auth/login", std::nullopt, login).status, 401);
}

TEST_F(DevServerTest, DeletingTheAccountTakesAllItsRecordsWithIt) {
  const std::string gone = register_account("gus", "install-g");
  const std::string kept = register_account("kim", "install-k");
  for (const std::string& token : {gone, kept}) {
    ASSERT_EQ(call("POST", "/v1/partners", token, R"({"email":"pal@example.com"})").status, 200);
    ASSERT_EQ(call("POST", "/v1/sync", token, sync_body(event("e1") + "," + event("e2"))).status, 200);
    ASSERT_EQ(call("POST", "/v1/monitoring", token, R"({"source":"screen","state":"off"})").status, 200);
  }
  ASSERT_EQ(call("DELETE", "/v1/account", gone).status, 204);
  server_->stop();

  // What is left on disk is the other account's, whole.
  devserver::Database db;
  db.open(data_.path() / "server" / "store.db");
  struct Table {
    const char* name;
    const char* account_column;
    int rows;
  };
  for (const Table& t : {Table{"accounts", "id", 1}, Table{"partners", "account_id", 1},
                         Table{"devices", "account_id", 1}, Table{"events", "account_id", 2},
                         Table{"notices", "account_id", 1}}) {
    devserver::Statement count(db, std::string("SELECT count(*), count(DISTINCT ") + t.account_column + ") FROM " + t.name);
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), t.rows) << t.name;
    EXPECT_EQ(count.integer(1), 1) << t.name;
  }
  restart();
  EXPECT_EQ(call("GET", "/v1/reports", kept).body.find("items")->items.size(), 2u);
}

TEST_F(DevServerTest, TuningComesFromItsFileOrIsMissing) {
  const std::string token = register_account("wes");
  EXPECT_EQ(call("GET", "/v1/config?client=windows", token).status, 404);
  test::write_file(data_.path() / "server" / "tuning.json", R"({"version":"7","sampleIntervalSeconds":5})");
  auto tuning = call("GET", "/v1/config?client=windows", token);
  EXPECT_EQ(tuning.status, 200);
  EXPECT_EQ(tuning.text, R"({"version":"7","sampleIntervalSeconds":5})");
  EXPECT_EQ(call("GET", "/v1/config?client=mac", token).status, 404);
}

TEST_F(DevServerTest, ModelsAreDescribedAndDownloadedFromTheModelsFolder) {
  const std::string token = register_account("xia");
  const auto models = data_.path() / "server" / "models";
  std::filesystem::create_directories(models);
  const std::string bytes(200'000, 'm');
  test::write_file(models / "marqo-2.onnx", bytes);
  test::write_file(models / "manifest.json", R"({"win-marqo":{"name":"marqo","version":"2","file":"marqo-2.onnx"}})");

  EXPECT_EQ(call("GET", "/v1/model?slot=win-freepik", token).status, 404);
  auto info = call("GET", "/v1/model?slot=win-marqo", token);
  ASSERT_EQ(info.status, 200) << info.text;
  EXPECT_EQ(text(info.body, "url"), "/v1/model/marqo-2.onnx");
  EXPECT_EQ(info.body.find("bytes")->text, "200000");
  EXPECT_EQ(text(info.body, "sha256"), digest_hex(sha256_digest(bytes)));

  std::string downloaded;
  auto status = http_get_stream(*http_, url("/v1/model/marqo-2.onnx"), token, [&](std::string_view chunk) {
    downloaded.append(chunk);
    return true;
  });
  EXPECT_EQ(status, 200);
  EXPECT_EQ(downloaded, bytes);
  for (const char* name : {"missing.onnx", "manifest.json", "..", "%2e%2e%2fstore.db"}) {
    EXPECT_EQ(http_get_stream(*http_, url(std::string("/v1/model/") + name), token, [](std::string_view) { return true; }),
              404) << name;
  }
}

TEST_F(DevServerTest, BrowserSignInChecksTheProofKey) {
  register_account("yve");
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  const Sha256 digest = sha256_digest(verifier);
  const std::string challenge = base64url_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), 32));
  auto page = call("GET", "/v1/auth/workos/start?challenge=" + challenge + "&platform=windows&name=My%20PC&install_id=i9");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.text.find(challenge), std::string::npos);
  EXPECT_NE(page.text.find("wendloft://"), std::string::npos);

  // The page's form, as a browser posts it.
  auto authorize = [&](const std::string& password) {
    httplib::Client client("127.0.0.1", server_->port());
    return client.Post("/v1/auth/workos/authorize",
                       "challenge=" + challenge + "&platform=windows&name=My+PC&install_id=i9&username=yve&password=" +
                           password,
                       "application/x-www-form-urlencoded");
  };
  auto refused = authorize("wrong");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  auto approved = authorize("secret-pw");
  ASSERT_TRUE(approved);
  ASSERT_EQ(approved->status, 302);
  const std::string location = approved->get_header_value("Location");
  ASSERT_TRUE(location.starts_with("wendloft://"));
  const auto code = query_param(location, "code");
  ASSERT_TRUE(code);

  const std::string wrong = R"({"code":")" + *code + R"(","verifier":"not-the-verifier"})";
  EXPECT_EQ(call("POST", "/v1/auth/workos/token", std::nullopt, wrong).status, 400);
  // A code is good for one try, right or wrong.
  const std::string right = R"({"code":")" + *code + R"(","verifier":")" + verifier + R"("})";
  EXPECT_EQ(call("POST", "/v1/auth/workos/token", std::nullopt, right).status, 400);

  auto again = authorize("secret-pw");
  const auto second_code = query_param(again->get_header_value("Location"), "code");
  auto token = call("POST", "/v1/auth/workos/token", std::nullopt, R"({"code":")" + *second_code + R"(","verifier":")" + verifier + R"("})");
  ASSERT_EQ(token.status, 200);
  EXPECT_EQ(call("GET", "/v1/settings", text(token.body, "token")).status, 200);
}

TEST_F(DevServerTest, KeepsOnlyTheLatestRequestsAndOnlyWhenAsked) {
  server_->record_requests(3);
  for (int i = 0; i < 5; ++i) call("GET", "/v1/info?n=" + std::to_string(i));
  auto kept = server_->requests();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front().target, "/v1/info?n=2");
  EXPECT_EQ(kept.back().target, "/v1/info?n=4");

  server_->record_requests(0);
  EXPECT_TRUE(server_->requests().empty());
  call("GET", "/v1/info");
  EXPECT_TRUE(server_->requests().empty());

  // A server nobody asked records nothing.
  devserver::DevServer plain({data_.path() / "plain", "local", {}});
  ASSERT_TRUE(plain.start());
  ASSERT_TRUE(http_request(*http_, "GET", plain.base_url() + "/v1/info", std::nullopt, std::nullopt));
  EXPECT_TRUE(plain.requests().empty());
}

TEST_F(DevServerTest, ServesTheUpdateFeedFolder) {
  test::write_file(data_.path() / "server" / "updates" / "windows.json", R"({"version":"0.3.3"})");
  auto feed = call("GET", "/updates/windows.json");
  EXPECT_EQ(feed.status, 200);
  EXPECT_EQ(feed.text, R"({"version":"0.3.3"})");
  EXPECT_EQ(call("GET", "/updates/missing.json").status, 404);
}

// A plain TCP connection to the server on 127.0.0.1, or INVALID_SOCKET.
socket_t connect_loopback(std::uint16_t port) {
  const socket_t fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd != INVALID_SOCKET && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    devserver::sockets::close(fd);
    return INVALID_SOCKET;
  }
  return fd;
}

TEST_F(DevServerTest, IdleConnectionsHoldUpNoOtherRequestAndAreClosed) {
  namespace sockets = devserver::sockets;
  std::vector<socket_t> idle;
  for (int i = 0; i < 64; ++i) {
    const socket_t fd = connect_loopback(server_->port());
    ASSERT_NE(fd, INVALID_SOCKET);
    idle.push_back(fd);
  }
  // A request held up behind them would run into the transport's stall time-out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call("GET", "/v1/info").status, 200);
  // One that starts its request late is still answered; the others are closed.
  const std::string request = "GET /v1/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(sockets::send(idle[0], request.data(), request.size()), static_cast<long>(request.size()));
  std::string reply;
  char chunk[4096];
  for (long got; (got = sockets::receive(idle[0], chunk, sizeof chunk)) > 0;) {
    reply.append(chunk, static_cast<std::size_t>(got));
  }
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  for (const socket_t fd : idle) {
    EXPECT_TRUE(sockets::wait_for(fd, POLLIN, 10'000));
    char byte;
    EXPECT_EQ(sockets::receive(fd, &byte, 1), 0) << "closed by the server";
    sockets::close(fd);
  }
}

TEST_F(DevServerTest, ALargeFileReachesAReaderSlowerThanTheWriteTimeOutWhole) {
  // 24 MB read at about 3 MB/s: the whole reply takes longer than the server's
  // 5 s write time-out, though no single wait comes near it.
  constexpr std::size_t kBytes = 24 * 1000 * 1000;
  test::write_file(data_.path() / "server" / "updates" / "big.bin", std::string(kBytes, 'x'));
  const socket_t fd = connect_loopback(server_->port());
  ASSERT_NE(fd, INVALID_SOCKET);
  const std::string request = "GET /updates/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(devserver::sockets::send(fd, request.data(), request.size()), static_cast<long>(request.size()));
  std::string reply;
  std::vector<char> chunk(64 * 1024);
  for (long got; (got = devserver::sockets::receive(fd, chunk.data(), chunk.size())) > 0;) {
    reply.append(chunk.data(), static_cast<std::size_t>(got));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader's pace
  }
  devserver::sockets::close(fd);
  ASSERT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply.substr(0, 200);
  const std::size_t head_end = reply.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  EXPECT_EQ(reply.size() - head_end - 4, kBytes);
}

TEST_F(DevServerTest, RefusesMoreThanAFewByteRanges) {
  const std::string token = register_account("zed");
  test::write_file(data_.path() / "server" / "updates" / "notes.txt", "fifteen bytes..");
  const auto models = data_.path() / "server" / "models";
  std::filesystem::create_directories(models);
  test::write_file(models / "m.onnx", "fifteen bytes..");
  auto ranges = [](int count) {
    std::string header = "bytes=";
    for (int i = 0; i < count; ++i) header += fmt::format("{}{}-{}", i > 0 ? "," : "", i % 15, i % 15);
    return header;
  };
  struct Case {
    const char* path;
    int ranges;
    int status;
  };
  for (const Case& c : {Case{"/updates/notes.txt", 1, 206}, Case{"/updates/notes.txt", 4, 206},
                        Case{"/updates/notes.txt", 5, 416}, Case{"/updates/notes.txt", 1000, 416},
                        Case{"/v1/model/m.onnx", 4, 206}, Case{"/v1/model/m.onnx", 1000, 416}}) {
    httplib::Client client("127.0.0.1", server_->port());
    auto reply = client.Get(c.path, {{"Range", ranges(c.ranges)}, {"Authorization", "Bearer " + token}});
    ASSERT_TRUE(reply) << c.path << " " << c.ranges;
    EXPECT_EQ(reply->status, c.status) << c.path << " " << c.ranges;
    if (c.status == 416) {
      EXPECT_EQ(reply->body, R"({"error":"too_many_ranges"})");
    } else {
      EXPECT_LT(reply->body.size(), 1000u);
    }
  }
}

}  // namespace
}  // namespace wendloft
