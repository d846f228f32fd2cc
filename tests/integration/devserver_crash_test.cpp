// wendloft-devserver killed (SIGKILL) at random moments while accounts sync, send
// notices and are deleted: on reopening, every change is there whole or not at
// all, and every change it answered is there.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/http/request.hpp"
#include "core/json/reader.hpp"
#include "devserver/lib/database.hpp"
#include "devserver/lib/store.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

constexpr int kRuns = 10;
constexpr int kAccounts = 4;
constexpr int kEventsPerSync = 40;

// What the client saw of one account's changes.
struct Answered {
  std::string username;
  std::string token;
  int syncs_sent = 0;
  int syncs = 0;  // answered
  bool notice = false;
  bool delete_sent = false;
  bool deleted = false;
};

std::string sync_body(const std::string& username, int sync) {
  std::string events;
  for (int i = 0; i < kEventsPerSync; ++i) {
    if (!events.empty()) events += ",";
    events += fmt::format(R"({{"id":"{}-{}-{}","at":"2026-01-02T03:04:05.006Z","source":"example.com",)"
                          R"("category":"sexual","score":0.75,"tier":"digest"}})",
                          username, sync, i);
  }
  return R"({"heartbeat":{"at":"2026-01-02T03:04:05.006Z","sharing":true,"os":"Windows 11","app_version":"0.3.2"},)"
         R"("events":[)" + events + "]}";
}

class Client {
 public:
  explicit Client(std::string base) : base_(std::move(base)), http_(test::open_test_transport()) {}

  // The reply body when the server answered `status`.
  std::optional<std::string> call(std::string_view method, std::string_view path, const std::string& token,
                                  const std::optional<std::string>& body, int status) {
    std::optional<std::string_view> token_view, body_view;
    if (!token.empty()) token_view = token;
    if (body) body_view = *body;
    auto reply = http_request(*http_, method, base_ + std::string(path), token_view, body_view);
    return reply && reply->status == status ? std::optional(reply->body) : std::nullopt;
  }

 private:
  std::string base_;
  std::unique_ptr<platform::HttpTransport> http_;
};

// Signs the accounts up, then syncs each round after round; in its own round an
// account also sends a notice, and every other account is deleted. Ends at the
// first request without an answer.
void drive(Client& client, std::vector<Answered>& accounts) {
  for (int round = 0;; ++round) {
    for (int k = 0; k < kAccounts; ++k) {
      Answered& a = accounts[static_cast<std::size_t>(k)];
      if (a.delete_sent) continue;
      ++a.syncs_sent;
      if (!client.call("POST", "/v1/sync", a.token, sync_body(a.username, round), 200)) return;
      ++a.syncs;
      if (round != k) continue;
      if (!client.call("POST", "/v1/monitoring", a.token, R"({"source":"screen","state":"off"})", 200)) return;
      a.notice = true;
      if (k % 2 == 1) continue;
      a.delete_sent = true;
      if (!client.call("DELETE", "/v1/account", a.token, std::nullopt, 204)) return;
      a.deleted = true;
    }
  }
}

std::int64_t count(devserver::Database& db, std::string_view sql, const std::string& username) {
  devserver::Statement query(db, sql);
  query.bind(username);
  return query.step() ? query.integer(0) : -1;
}

void expect_consistent(const std::filesystem::path& folder, const std::vector<Answered>& answered) {
  // The server's own code opens it again.
  devserver::Store store(folder);
  auto opened = store.open();
  ASSERT_TRUE(opened) << opened.error();
  store.close();

  devserver::Database db;
  db.open(folder / "store.db");
  devserver::Statement integrity(db, "PRAGMA integrity_check");
  ASSERT_TRUE(integrity.step());
  EXPECT_EQ(integrity.text(0), "ok");
  devserver::Statement orphans(db, "PRAGMA foreign_key_check");
  EXPECT_FALSE(orphans.step()) << "a row of a gone account in " << orphans.text(0);

  for (const Answered& a : answered) {
    SCOPED_TRACE(a.username);
    const auto accounts = count(db, "SELECT count(*) FROM accounts WHERE username = ?", a.username);
    const auto devices = count(
        db, "SELECT count(*) FROM devices JOIN accounts ON accounts.id = account_id WHERE username = ?", a.username);
    const auto events = count(
        db, "SELECT count(*) FROM events JOIN accounts ON accounts.id = account_id WHERE username = ?", a.username);
    const auto notices = count(
        db, "SELECT count(*) FROM notices JOIN accounts ON accounts.id = account_id WHERE username = ?", a.username);
    if (accounts == 0) {
      EXPECT_TRUE(a.delete_sent);
      continue;
    }
    ASSERT_EQ(accounts, 1);
    EXPECT_FALSE(a.deleted);
    EXPECT_EQ(devices, 1);
    EXPECT_EQ(events % kEventsPerSync, 0) << events;  // a sync is taken whole
    EXPECT_GE(events, std::int64_t{a.syncs} * kEventsPerSync);
    EXPECT_LE(events, std::int64_t{a.syncs_sent} * kEventsPerSync);
    EXPECT_GE(notices, a.notice ? 1 : 0);
    EXPECT_LE(notices, 1);
  }
}

TEST(DevServerCrash, AKillMidChangeLeavesEveryChangeWholeOrAbsent) {
  test::TempFolder data;
  const auto folder = data.path() / "server";
  const auto seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment_ms(1, 150);
  std::vector<Answered> earlier;  // what earlier runs left must stay as it was

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    test::BackgroundProgram server({std::string(WENDLOFT_BIN_DIR) + "/wendloft-devserver", "--port", "0", "--data",
                                    folder.string()},
                                   test::BackgroundProgram::Output::read);
    const std::string listening = server.read_line().value_or("");
    const auto at = listening.find("port=");
    ASSERT_NE(at, std::string::npos) << listening;
    const std::string base = "http://127.0.0.1:" + listening.substr(at + 5, listening.find(' ', at) - at - 5);

    // Sign-ups (slow: password hashing) come first, outside the time of the kill.
    Client client(base);
    std::vector<Answered> answered(kAccounts);
    for (int k = 0; k < kAccounts; ++k) {
      Answered& a = answered[static_cast<std::size_t>(k)];
      a.username = fmt::format("r{}-{}", run, k);
      auto registered = client.call("POST", "/v1/auth/register", "",
                                    R"({"username":")" + a.username + R"(","password":"pw","device":)"
                                    R"({"install_id":"i","name":"PC","platform":"windows"}})", 200);
      ASSERT_TRUE(registered);
      a.token = json::parse(*registered)->find("token")->text;
    }
    std::thread driver([&] { drive(client, answered); });
    std::this_thread::sleep_for(std::chrono::milliseconds(moment_ms(random)));
    server.kill();
    driver.join();
    earlier.insert(earlier.end(), answered.begin(), answered.end());
    expect_consistent(folder, earlier);
  }
}

}  // namespace
}  // namespace wendloft
