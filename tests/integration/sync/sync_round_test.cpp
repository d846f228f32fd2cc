// One sync round against the local server: upload, removal, outcomes, logs and status.
#include <gtest/gtest.h>

#include <thread>

#include "core/json/reader.hpp"
#include "core/queue/events_json.hpp"
#include "core/sync/sync_round.hpp"
#include "sync_fixture.hpp"

namespace wendloft {
namespace {

using devserver::Fault;

class SyncRoundTest : public test::SyncServerTest {};

TEST_F(SyncRoundTest, UrgentRoundUploadsTheQueueCompactlyAndEmptiesIt) {
  sign_in();
  queue_events({"e1", "e2"});
  push_event(host.session_host.queue_value, event("e3", "urgent"));
  const std::vector<OutgoingEvent> sent = queued();
  bool tuning_checked = false;

  sync_round(host, true, "urgent", &tuning_checked);

  const auto syncs = requests_to("/v1/sync");
  ASSERT_EQ(syncs.size(), 1u);
  std::string events;
  write_events_json(sent, events);
  const std::string& body = syncs[0].body;
  EXPECT_TRUE(body.starts_with(R"({"heartbeat":{"at":")")) << body;
  EXPECT_TRUE(body.ends_with(R"(","sharing":true,"os":"Linux test","app_version":"0.3.2"},"events":)" + events + "}"))
      << body;
  EXPECT_EQ(syncs[0].header("Authorization"), "Bearer " + token);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(test::read_file(data() / "queue.json"), "[]");
  EXPECT_TRUE(logged("sync-ok events=3 reason=urgent pending=0\n")) << log();
  ASSERT_TRUE(host.status.last_at);
  EXPECT_EQ(host.status.last_at->size(), 24u);
  EXPECT_EQ(host.status.last_result, "ok events=3");
  // A good first round of the thread goes on to the tuning and the models.
  EXPECT_TRUE(tuning_checked);
  EXPECT_EQ(request_lines(), (std::vector<std::string>{"POST /v1/auth/register", "POST /v1/sync",
                                                       "GET /v1/config?client=windows", "GET /v1/model?slot=win-marqo",
                                                       "GET /v1/model?slot=win-freepik"}));
}

TEST_F(SyncRoundTest, EventsQueuedDuringTheRequestStayQueued) {
  sign_in();
  queue_events({"a", "b"});
  server_->faults().set("POST", "/v1/sync", Fault::delayed(std::chrono::milliseconds(400)));
  std::thread scanner([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(host.session_host.queue_mutex);
    queue_events({"c", "d"});
  });
  sync_round(host, true, "capture");
  scanner.join();

  ASSERT_EQ(queued().size(), 2u);
  EXPECT_EQ(queued()[0].id, "c");
  EXPECT_EQ(queued()[1].id, "d");
  EXPECT_EQ(load_queue(data() / "queue.json").events, queued());
  EXPECT_TRUE(logged("sync-ok events=2 reason=capture pending=2\n")) << log();
}

TEST_F(SyncRoundTest, SendsAtMostFiveHundredEventsPerRequest) {
  sign_in();
  std::vector<OutgoingEvent> many;
  for (int i = 0; i < 502; ++i) many.push_back(event(std::string("e").append(std::to_string(i))));
  std::string text;
  write_events_json(many, text);
  test::write_file(data() / "queue.json", text);
  host.session_host.queue_value = load_queue(data() / "queue.json");  // a file is taken whole

  sync_round(host, true, "timer");

  const auto syncs = requests_to("/v1/sync");
  ASSERT_EQ(syncs.size(), 1u);
  auto body = json::parse(syncs[0].body);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->find("events")->items.size(), 500u);
  ASSERT_EQ(queued().size(), 2u);
  EXPECT_EQ(queued()[0].id, "e500");
  EXPECT_TRUE(logged("sync-ok events=500 reason=timer pending=2\n")) << log();
}

TEST_F(SyncRoundTest, OutcomesDecideWhatHappensToTheQueue) {
  struct Case {
    const char* name;
    Fault fault;
    const char* line;  // the log line's start
    bool queue_kept;
  };
  const Case cases[] = {
      {"200 without settings", Fault::reply(200, "{}"), "sync-failed reason=timer pending=2\n", true},
      {"400 with code", Fault::reply(400, R"({"error":"invalid_event"})"),
       "sync-dropped-invalid count=2 reason=timer pending=0\n", false},
      {"400 without body", Fault::reply(400), "sync-dropped-invalid count=2 reason=timer pending=0\n", false},
      {"500", Fault::reply(500, R"({"error":"down"})"), "sync-failed reason=timer pending=2\n", true},
      {"closed without reply", Fault::close_without_reply(), "sync-failed reason=timer pending=2\n", true},
  };
  sign_in();
  for (const Case& c : cases) {
    queued().clear();
    queue_events({"x1", "x2"});
    host.status = {};
    server_->faults().set("POST", "/v1/sync", c.fault);
    sync_round(host, true, "timer");
    EXPECT_TRUE(logged(c.line)) << c.name << "\n" << log();
    EXPECT_EQ(queued().size(), c.queue_kept ? 2u : 0u) << c.name;
    EXPECT_EQ(load_queue(data() / "queue.json").events.size(), queued().size()) << c.name;
    EXPECT_FALSE(host.status.last_at) << c.name;
    const std::string line = c.line;
    EXPECT_EQ(host.status.last_result, line.substr(5, line.find(" reason=") - 5)) << c.name;
  }
  // None of them is a good round: no tuning fetch, no model check.
  EXPECT_TRUE(requests_to("/v1/config?client=windows").empty());
}

TEST_F(SyncRoundTest, AStoppedServerFailsTheRoundAndKeepsTheQueue) {
  sign_in();
  queue_events({"k1"});
  server_->stop();
  sync_round(host, true, "start");
  EXPECT_TRUE(logged("sync-failed reason=start pending=1\n")) << log();
  EXPECT_EQ(queued().size(), 1u);
  EXPECT_EQ(host.status.last_result, "failed");
}

TEST_F(SyncRoundTest, UnauthorizedSignsOutAndDropsTheQueueWithATrace) {
  sign_in();
  host.session_host.token = "not-the-token";
  queue_events({"u1", "u2", "u3"});
  bool tuning_checked = false;
  sync_round(host, true, "timer", &tuning_checked);

  EXPECT_FALSE(host.session_host.token);
  EXPECT_TRUE(queued().empty());
  const std::string text = log();
  const auto unauthorized = text.find("sync-unauthorized reason=timer pending=3\n");
  const auto dropped = text.find("queue-dropped count=3 reason=unauthorized\n");
  const auto signed_out = text.find("auth-signed-out reason=unauthorized\n");
  ASSERT_NE(unauthorized, std::string::npos) << text;
  ASSERT_NE(dropped, std::string::npos) << text;
  ASSERT_NE(signed_out, std::string::npos) << text;
  EXPECT_LT(unauthorized, dropped);
  EXPECT_LT(dropped, signed_out);
  EXPECT_EQ(host.status.last_result, "unauthorized");
  EXPECT_FALSE(tuning_checked);
  EXPECT_EQ(host.session_host.wakes, 1);
}

TEST_F(SyncRoundTest, SignedOutRoundEndsSilently) {
  queue_events({"s1"});
  sync_round(host, true, "timer");
  EXPECT_EQ(log().find("sync-"), std::string::npos);
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_FALSE(host.status.last_result);
}

TEST_F(SyncRoundTest, AppliesTheServersSettings) {
  sign_in();
  ASSERT_TRUE(api_request({server_->base_url(), *http_, token}, "PUT", "v1/settings",
                          R"({"thresholds":{"digest":0.5,"urgent":0.8}})"));
  sync_round(host, true, "timer");
  EXPECT_EQ(host.session_host.state_value.thresholds, (Thresholds{0.5, 0.8}));
  EXPECT_EQ(load_state(data() / "state.json").thresholds, (Thresholds{0.5, 0.8}));
}

}  // namespace
}  // namespace wendloft
