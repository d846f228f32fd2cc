#include <gtest/gtest.h>

#include <string>

#include "core/json/writer.hpp"
#include "core/localapi/status_document.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

std::string member(const json::Value& document, std::string_view key) {
  const json::Value* value = document.find(key);
  return value ? json::to_compact(*value) : "absent";
}

StatusSnapshot fresh_agent() {
  StatusSnapshot snapshot;
  snapshot.os_label = "Debian GNU/Linux 12";
  snapshot.device = "Windows PC";
  return snapshot;
}

TEST(StatusDocument, OfAFreshAgentThatNeverSignedIn) {
  const std::string expected =
      R"({"capturing":false,"devBuild":true,"developer":{"backoffMarqoHits":null,"episodeWindowSeconds":null,)"
      R"("keepLoadedSeconds":null,"logRegions":null,"marqoGate":null,"meteredDownloads":false,)"
      R"("neutralOverrules":null,"neutralOverrulesFrom":null,"nextCaptureConfirms":null,"ocrIntervalSeconds":null,)"
      R"("ocrTitleSeconds":null,"reviewNeedsTwo":null,"sampleIntervalSeconds":null,"skinGate":null,)"
      R"("stage2Mode":null,"stage2Model":null,"stage2PerMinute":null,"suggestiveHead":null,"thresholds":null,)"
      R"("urgentNeedsTwo":null,"windowCheckSeconds":null},"device":"Windows PC","managedUrl":")" +
      std::string(MANAGED_BASE_URL) +
      R"(","memory":{"privateMb":0.0,"workingSetMb":0.0},"onboardingComplete":false,"os":"Debian GNU/Linux 12",)"
      R"("paused":"signed out","queue":0,"reportsAsk":0,"server":null,)"
      R"("signIn":{"auth":null,"awaitingBrowser":false,"error":null,"server":null},"signedIn":false,)"
      R"("stats":{"changedTicks":0,"closerSkipped":0,"cueAlways":0,"cueMarqo":0,"cueSkin":0,"cueVision":0,)"
      R"("cueWindow":0,"frameMs":0.0,"framesAnalyzed":0,"healthy":0,"lastChangeAt":null,"lastScanAt":null,)"
      R"("lastScored":null,"marqoLoadMs":0.0,"marqoLoads":0,"marqoMs":0.0,"model":"not loaded yet",)"
      R"("neutralRule":"","ocr":"","ocrMs":0.0,"ocrRuns":0,"outputs":0,"overruled":0,"pipeline":"",)"
      R"("regionsScored":0,"seenHits":0,"stage2LoadMs":0.0,"stage2Loads":0,"stage2Ms":0.0,"stage2Runs":0,)"
      R"("standIns":0,"ticks":0,"windowPasses":0},"sync":{"lastAt":null,"lastResult":null},"testMode":false,)"
      R"("testUntil":null,"thresholds":{"digest":0.6,"urgent":0.9},"version":"0.3.2"})";
  EXPECT_EQ(json::to_compact(status_document(fresh_agent(), false, false)), expected);
}

TEST(StatusDocument, ExtrasOnlyWhenAskedFor) {
  const auto plain = status_document(fresh_agent(), false, false);
  const auto dev = status_document(fresh_agent(), false, true);
  const auto log = status_document(fresh_agent(), true, false);
  for (const char* key : {"effective", "minute", "tuning", "models", "metered"}) {
    EXPECT_EQ(member(plain, key), "absent") << key;
    EXPECT_NE(member(dev, key), "absent") << key;
    EXPECT_EQ(member(log, key), "absent") << key;
  }
  EXPECT_EQ(member(log, "log"), "[]");
  EXPECT_EQ(member(dev, "log"), "absent");
  EXPECT_EQ(member(dev, "tuning"), R"({"checkedAt":null,"json":null,"note":null,"version":null})");
  EXPECT_EQ(member(dev, "minute"), "null");
}

TEST(StatusDocument, PausedNamesTheFirstReasonThatApplies) {
  struct Case {
    const char* name;
    bool signed_in;
    PauseFlags pause;
    const char* paused;
  };
  const Case cases[] = {
      {"signed out wins", false, {true, true, true, true}, R"("signed out")"},
      {"asleep and locked", true, {true, true, false, false}, R"("asleep")"},
      {"locked and display off", true, {false, true, false, true}, R"("locked")"},
      {"disconnected", true, {false, false, true, true}, R"("disconnected")"},
      {"display off", true, {false, false, false, true}, R"("display off")"},
      {"running", true, {}, "null"},
  };
  for (const auto& c : cases) {
    StatusSnapshot snapshot = fresh_agent();
    snapshot.signed_in = c.signed_in;
    snapshot.pause = c.pause;
    EXPECT_EQ(member(status_document(snapshot, false, false), "paused"), c.paused) << c.name;
  }
}

TEST(StatusDocument, ShowsTheCopiedStateAndFigures) {
  StatusSnapshot s = fresh_agent();
  s.state.server = ServerConfig{ServerMode::selfHosted, "https://wl.example"};
  s.state.thresholds = {0.5, std::numeric_limits<double>::infinity()};
  s.sign_in.server = ServerConfig{ServerMode::managed, "https://m.example"};
  s.sign_in.awaiting_browser = true;
  s.memory = {123'456'789, 1'048'576 * 3 / 2};
  s.last_sync_at = "2026-12-26T10:00:00.000Z";
  s.last_sync_result = "ok events=3";
  s.stats.frameMs = std::numeric_limits<double>::quiet_NaN();
  s.stats.lastScored = "photo 0.91";
  const auto doc = status_document(s, false, false);
  EXPECT_EQ(member(doc, "server"), R"({"baseUrl":"https://wl.example","mode":"selfHosted"})");
  EXPECT_EQ(member(doc, "thresholds"), R"({"digest":0.5,"urgent":null})");
  EXPECT_EQ(member(doc, "signIn"),
            R"({"auth":null,"awaitingBrowser":true,"error":null,"server":{"baseUrl":"https://m.example","mode":"managed"}})");
  EXPECT_EQ(member(doc, "memory"), R"({"privateMb":1.5,"workingSetMb":117.7})");
  EXPECT_EQ(member(doc, "sync"), R"({"lastAt":"2026-12-26T10:00:00.000Z","lastResult":"ok events=3"})");
  const json::Value* stats = doc.find("stats");
  EXPECT_EQ(member(*stats, "frameMs"), "null");
  EXPECT_EQ(member(*stats, "lastScored"), R"("photo 0.91")");
  EXPECT_EQ(stats->members.size(), 33u);
}

TEST(StatusDocument, DeveloperExtrasFollowTheStoredTuningModelsAndOverrides) {
  StatusSnapshot s = fresh_agent();
  s.state.tuning = Tuning{};
  s.state.tuning_checked_at = 1'766'743'200'000;
  s.state.models["win-marqo"] = Installed{"3", "ab", "marqo-nsfw-384.onnx"};
  s.state.models["win-freepik"] = Installed{"1", "cd", ""};
  s.model_notes["win-mobilenet"] = "model-deferred metered";
  s.state.developer.keep_loaded_seconds = 150;
  s.state.developer.episode_window_seconds = 1.5;
  s.state.developer.neutral_overrules = false;
  s.state.developer.neutral_overrules_from = 0.5;
  const auto doc = status_document(s, false, true);

  const json::Value* tuning = doc.find("tuning");
  EXPECT_EQ(member(*tuning, "version"), R"("unnamed")");
  EXPECT_EQ(member(*tuning, "checkedAt"), R"("2025-12-26T10:00:00.000Z")");
  EXPECT_EQ(member(*tuning, "json"), json::to_compact(json::Value::from_string(tuning_pretty_text(Tuning{}))));

  const json::Value* models = doc.find("models");
  ASSERT_EQ(models->items.size(), 3u);
  EXPECT_EQ(json::to_compact(models->items[0]),
            R"j({"note":null,"slot":"win-marqo","source":"server","title":"Photos (Marqo)","version":"3"})j");
  EXPECT_EQ(member(models->items[1], "source"), R"("installer")");
  EXPECT_EQ(member(models->items[2], "source"), R"("not checked")");
  EXPECT_EQ(member(models->items[2], "version"), "null");
  EXPECT_EQ(member(models->items[2], "note"), R"("model-deferred metered")");

  const json::Value* effective = doc.find("effective");
  EXPECT_EQ(member(*effective, "keepLoadedSeconds"), "150");
  EXPECT_EQ(member(*effective, "windowSeconds"), "1");
  EXPECT_EQ(member(*effective, "neutralOverrules"), "false");
  EXPECT_EQ(member(*effective, "neutralOverrulesFrom"), "null");
  EXPECT_EQ(member(*effective, "marqoGate"), "0.15000000596046448");
  EXPECT_EQ(member(*doc.find("developer"), "keepLoadedSeconds"), "150.0");
}

TEST(DeviceName, TrimsCutsAndFallsBack) {
  const std::string seventy(70, 'n');
  const std::string accented = std::string(59, 'a') + "\xC3\xA9\xC3\xA9";  // 61 characters, 63 bytes
  struct Case {
    const char* name;
    std::optional<std::string> raw;
    std::string expected;
  };
  const Case cases[] = {
      {"unset", std::nullopt, "Windows PC"},
      {"only white space", " \t\xE2\x80\x83 ", "Windows PC"},
      {"trimmed", "  desk-01\n", "desk-01"},
      {"70 characters", seventy, std::string(60, 'n')},
      {"cut by characters, not bytes", accented, std::string(59, 'a') + "\xC3\xA9"},
      {"not UTF-8", std::string("pc\xFF"), "Windows PC"},
  };
  for (const auto& c : cases) EXPECT_EQ(device_name(c.raw), c.expected) << c.name;
}

TEST(LastLogLines, KeepsTheLastSixtyWithoutLineEnds) {
  std::string hundred;
  for (int i = 1; i <= 100; ++i) hundred += "line " + std::to_string(i) + "\n";
  const auto last = last_log_lines(hundred);
  ASSERT_EQ(last.size(), 60u);
  EXPECT_EQ(last.front(), "line 41");
  EXPECT_EQ(last.back(), "line 100");

  EXPECT_EQ(last_log_lines(std::string("a\r\nb\r\nc")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(last_log_lines(std::string("a\n\nb\n")), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(last_log_lines(std::string("x\ry\n")), (std::vector<std::string>{"x\ry"}));
  EXPECT_TRUE(last_log_lines(std::nullopt).empty());
  EXPECT_TRUE(last_log_lines(std::string("ok\n\xC0\x80\n")).empty());
  EXPECT_TRUE(last_log_lines(std::string()).empty());
}

}  // namespace
}  // namespace wendloft
