// The tuning fetch: range checks, what is stored, logged and noted per reply.
#include <gtest/gtest.h>

#include "core/sync/tuning_fetch.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_http.hpp"
#include "support/fake_sync_host.hpp"

namespace wendloft {
namespace {

using test::FakeReply;

class TuningFetchTest : public test::DataFolderTest {
 protected:
  TuningFetchTest() {
    std::filesystem::create_directories(data());
    host.session_host.token = "tok";
  }
  void fetch(FakeReply reply, std::int64_t now = 1'000) {
    http.push(std::move(reply));
    fetch_tuning(host, session, now);
  }
  State& state() { return host.session_host.state_value; }
  static Tuning parsed(std::string_view text) {
    auto tuning = parse_tuning(text);
    EXPECT_TRUE(tuning) << text;
    return tuning.value_or(Tuning{});
  }

  test::FakeHttp http;
  test::FakeSyncHost host{http};
  ApiSession session{"http://127.0.0.1:9", http, "tok"};
};

TEST(SanitizeTuning, DropsValuesOutsideTheirRanges) {
  struct Case {
    const char* name;
    std::string document;
    std::string expected;
  };
  const std::string long_version(100, 'v');
  const Case cases[] = {
      {"interval 1", R"({"sampleIntervalSeconds":1})", "{}"},
      {"interval 2", R"({"sampleIntervalSeconds":2})", R"({"sampleIntervalSeconds":2})"},
      {"interval 30", R"({"sampleIntervalSeconds":30})", R"({"sampleIntervalSeconds":30})"},
      {"interval 31", R"({"sampleIntervalSeconds":31})", "{}"},
      {"marqo gate 0.04", R"({"stage2":{"marqoGate":0.04}})", R"({"stage2":{}})"},
      {"marqo gate 0.05", R"({"stage2":{"marqoGate":0.05}})", R"({"stage2":{"marqoGate":0.05}})"},
      {"marqo gate 1", R"({"stage2":{"marqoGate":1}})", R"({"stage2":{"marqoGate":1}})"},
      {"per minute 0.5", R"({"stage2":{"perMinute":0.5}})", R"({"stage2":{}})"},
      {"mode Flags", R"({"stage2":{"mode":"Flags"}})", R"({"stage2":{}})"},
      {"mode auto", R"({"stage2":{"mode":"auto"}})", R"({"stage2":{}})"},
      {"mode flags", R"({"stage2":{"mode":"flags"}})", R"({"stage2":{"mode":"flags"}})"},
      {"model marqo", R"({"stage2":{"model":"marqo"}})", R"({"stage2":{}})"},
      {"model mobilenet", R"({"stage2":{"model":"mobilenet"}})", R"({"stage2":{"model":"mobilenet"}})"},
      {"version of 100", R"({"version":")" + long_version + R"("})",
       R"({"version":")" + long_version.substr(0, 80) + R"("})"},
      {"episode 601", R"({"episodeWindowSeconds":601,"windowCheckSeconds":300})", R"({"windowCheckSeconds":300})"},
      {"ocr", R"({"ocr":{"intervalSeconds":4,"afterTitleSeconds":120}})", R"({"ocr":{"afterTitleSeconds":120}})"},
      {"level out of order", R"({"levels":{"low":{"digest":0.9,"urgent":0.5}}})", R"({"levels":{"low":{}}})"},
      {"keywords cleaned", R"({"keywords":{"explicit":["  XXX ","#c"],"needSupport":true}})",
       R"({"keywords":{"explicit":["xxx"],"needSupport":true}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_tuning(parse_tuning(c.document).value()), parse_tuning(c.expected).value()) << c.name;
  }
}

TEST_F(TuningFetchTest, UpdatedThenUnchangedIsStoredAndLogged) {
  const std::string document = R"({"version":"7","sampleIntervalSeconds":31,"stage2":{"perMinute":4}})";
  fetch(FakeReply::with(200, document), 5'000);
  ASSERT_EQ(http.exchanges.size(), 1u);
  EXPECT_EQ(http.exchanges[0].method, "GET");
  EXPECT_EQ(http.exchanges[0].path, "/v1/config?client=windows");
  const Tuning expected = parsed(R"({"version":"7","stage2":{"perMinute":4}})");
  EXPECT_EQ(state().tuning, expected);
  EXPECT_EQ(state().tuning_checked_at, 5'000);
  EXPECT_EQ(load_state(data() / "state.json").tuning, expected);
  EXPECT_EQ(host.note, "tuning updated version=7");

  fetch(FakeReply::with(200, document), 6'000);
  EXPECT_EQ(host.note, "tuning unchanged version=7");
  EXPECT_EQ(state().tuning_checked_at, 6'000);
  EXPECT_NE(log_text().find("tuning updated version=7\n"), std::string::npos);
  EXPECT_NE(log_text().find("tuning unchanged version=7\n"), std::string::npos);
}

TEST_F(TuningFetchTest, VersionIsNamedUnnamedOrCutAndEscapedInTheLog) {
  fetch(FakeReply::with(200, R"({"sampleIntervalSeconds":5})"));
  EXPECT_EQ(host.note, "tuning updated version=unnamed");
  fetch(FakeReply::with(200, R"({"version":"v1\nforged line"})"));
  EXPECT_EQ(host.note, "tuning updated version=v1\nforged line");
  EXPECT_NE(log_text().find("tuning updated version=v1\\x0aforged line\n"), std::string::npos) << log_text();
  const std::string long_version(100, 'w');
  fetch(FakeReply::with(200, R"({"version":")" + long_version + R"("})"));
  EXPECT_NE(log_text().find("version=" + long_version.substr(0, 80) + "\n"), std::string::npos);
}

TEST_F(TuningFetchTest, NotFoundClearsTheStoredTuningAndStillCountsAsChecked) {
  state().tuning = parsed(R"({"version":"old"})");
  fetch(FakeReply::with(404, R"({"error":"not_found"})"), 7'000);
  EXPECT_FALSE(state().tuning);
  EXPECT_EQ(state().tuning_checked_at, 7'000);
  EXPECT_FALSE(load_state(data() / "state.json").tuning);
  EXPECT_EQ(host.note, "tuning none");
  EXPECT_NE(log_text().find("tuning none\n"), std::string::npos);
}

TEST_F(TuningFetchTest, FailuresKeepTheOldTuningAndItsTime) {
  struct Case {
    const char* name;
    FakeReply reply;
    const char* summary;
  };
  const Case cases[] = {
      {"trailing text", FakeReply::with(200, R"({"version":"new"} x)"), "tuning failed Transport"},
      {"empty body", FakeReply::with(200), "tuning failed Transport"},
      {"unauthorized", FakeReply::with(401), "tuning failed Unauthorized"},
      {"server error", FakeReply::with(500), "tuning failed Http { status: 500, code: None }"},
      {"no reply", FakeReply::failure(), "tuning failed Transport"},
  };
  const Tuning old = parsed(R"({"version":"old"})");
  for (const Case& c : cases) {
    state().tuning = old;
    state().tuning_checked_at = 42;
    fetch(c.reply, 9'000);
    EXPECT_EQ(state().tuning, old) << c.name;
    EXPECT_EQ(state().tuning_checked_at, 42) << c.name;
    EXPECT_EQ(host.note, c.summary) << c.name;
    EXPECT_NE(log_text().find(std::string(c.summary) + "\n"), std::string::npos) << c.name;
  }
  EXPECT_TRUE(host.session_host.token);  // a 401 here signs nobody out
}

}  // namespace
}  // namespace wendloft
