#include "core/localapi/developer_routes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/localapi/status_document.hpp"
#include "core/modelsync/sync_models.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_http.hpp"
#include "support/fake_session_host.hpp"
#include "support/fake_sync_host.hpp"

namespace wendloft {
namespace {

using Change = std::function<void(Developer&)>;

class PutDeveloperTest : public test::DataFolderTest {
 protected:
  Response put(const char* body) {
    std::optional<json::Value> value;
    if (body != nullptr) value = *json::parse(body);
    return put_developer(host, value, [this] { ++models_checks; });
  }
  test::FakeSessionHost host;
  int models_checks = 0;
};

TEST_F(PutDeveloperTest, MergesCleansAndStoresOnlyARealChange) {
  struct Case {
    const char* name;
    Change stored;
    const char* body;
    Change expected;  // applied to the stored record; nothing means unchanged
    int models_checks;
  };
  const Change none;
  const Change sample_5 = [](Developer& d) { d.sample_interval_seconds = 5; };
  const Case cases[] = {
      {"{} over overrides in range", sample_5, "{}", none, 0},
      {"an unknown key only", sample_5, R"({"tuning":{"a":1}})", none, 0},
      {"null unsets one and keeps the others",
       [](Developer& d) {
         d.sample_interval_seconds = 5;
         d.episode_window_seconds = 100;
         d.metered_downloads = true;
       },
       R"({"episodeWindowSeconds":null})", [](Developer& d) { d.episode_window_seconds.reset(); }, 0},
      {"below its range over unset", none, R"({"sampleIntervalSeconds":1})", none, 0},
      {"below its range over 5", sample_5, R"({"sampleIntervalSeconds":1})",
       [](Developer& d) { d.sample_interval_seconds.reset(); }, 0},
      {"bounds are inclusive", none, R"({"sampleIntervalSeconds":2,"marqoGate":0.05,"ocrTitleSeconds":0})",
       [](Developer& d) {
         d.sample_interval_seconds = 2;
         d.marqo_gate = 0.05;
         d.ocr_title_seconds = 0;
       },
       0},
      {"digest above urgent is dropped", none, R"({"thresholds":{"digest":0.9,"urgent":0.6}})", none, 0},
      {"equal cut-offs are kept", none, R"({"thresholds":{"digest":0.5,"urgent":0.5}})",
       [](Developer& d) { d.thresholds = Thresholds{0.5, 0.5}; }, 0},
      {"a cut-off above 1 is dropped", none, R"({"thresholds":{"digest":0.5,"urgent":1.5}})", none, 0},
      {"a mode in other case", none, R"({"stage2Mode":"Flags"})", none, 0},
      {"an unknown mode", none, R"({"stage2Mode":"sometimes"})", none, 0},
      {"a known mode", none, R"({"stage2Mode":"always"})", [](Developer& d) { d.stage2_mode = "always"; }, 0},
      {"a new model starts one check", none, R"({"stage2Model":"mobilenet"})",
       [](Developer& d) { d.stage2_model = "mobilenet"; }, 1},
      {"the same model again", [](Developer& d) { d.stage2_model = "mobilenet"; }, R"({"stage2Model":"mobilenet"})",
       none, 0},
      {"another model", [](Developer& d) { d.stage2_model = "mobilenet"; }, R"({"stage2Model":"freepik"})",
       [](Developer& d) { d.stage2_model = "freepik"; }, 1},
      {"an unknown model over a set one", [](Developer& d) { d.stage2_model = "mobilenet"; },
       R"({"stage2Model":"other"})", [](Developer& d) { d.stage2_model.reset(); }, 1},
      {"a hand-edited value out of range goes with any request", [](Developer& d) { d.marqo_gate = 5; }, "{}",
       [](Developer& d) { d.marqo_gate.reset(); }, 0},
      {"a later member wins", none, R"({"skinGate":0.5,"skinGate":0.7})",
       [](Developer& d) { d.skin_gate = 0.7; }, 0},
  };
  for (const auto& c : cases) {
    test::FakeSessionHost fresh;
    if (c.stored) c.stored(fresh.state_value.developer);
    Developer expected = fresh.state_value.developer;
    if (c.expected) c.expected(expected);
    const bool changes = expected != fresh.state_value.developer;
    std::filesystem::remove(data() / "state.json");
    const std::size_t log_before = log_text().size();
    int checks = 0;
    const Response reply = put_developer(fresh, *json::parse(c.body), [&] { ++checks; });
    EXPECT_EQ(reply.status, 200) << c.name;
    EXPECT_EQ(json::to_compact(reply.body), json::to_compact(developer_json(expected))) << c.name;
    EXPECT_EQ(fresh.state_value.developer, expected) << c.name;
    EXPECT_EQ(checks, c.models_checks) << c.name;
    EXPECT_EQ(std::filesystem::exists(data() / "state.json"), changes) << c.name;
    EXPECT_EQ(log_text().size() > log_before, changes) << c.name;
    if (changes) {
      EXPECT_EQ(load_state(data() / "state.json").developer, expected) << c.name;
    }
  }
}

TEST_F(PutDeveloperTest, LogsTheCleanedRecordWithAllItsKeys) {
  host.state_value.developer.metered_downloads = true;
  ASSERT_EQ(put(R"({"sampleIntervalSeconds":5,"thresholds":{"digest":0.25,"urgent":0.75},"logRegions":false,)"
                R"("marqoGate":7})")
                .status,
            200);
  const std::string line =
      R"(developer {"thresholds":{"digest":0.25,"urgent":0.75},"episodeWindowSeconds":null,)"
      R"("sampleIntervalSeconds":5.0,"meteredDownloads":true,"stage2Mode":null,"stage2Model":null,)"
      R"("marqoGate":null,"skinGate":null,"stage2PerMinute":null,"keepLoadedSeconds":null,)"
      R"("backoffMarqoHits":null,"ocrIntervalSeconds":null,"ocrTitleSeconds":null,"windowCheckSeconds":null,)"
      R"("suggestiveHead":null,"logRegions":false,"urgentNeedsTwo":null,"reviewNeedsTwo":null,)"
      R"("nextCaptureConfirms":null,"neutralOverrules":null,"neutralOverrulesFrom":null})"
      "\n";
  EXPECT_NE(log_text().find(line), std::string::npos) << log_text();
}

TEST_F(PutDeveloperTest, UnreadableRequestsChangeNothing) {
  host.state_value.developer.sample_interval_seconds = 5;
  const char* bodies[] = {
      nullptr,
      "null",
      "[1]",
      "\"x\"",
      R"({"meteredDownloads":null})",
      R"({"marqoGate":"0.5"})",
      R"({"thresholds":{"digest":0.5}})",
      R"({"logRegions":1})",
      R"({"stage2Mode":3,"sampleIntervalSeconds":6})",
  };
  for (const char* body : bodies) {
    EXPECT_EQ(json::to_compact(put(body).body), R"({"error":"invalid"})") << (body ? body : "no body");
    EXPECT_EQ(put(body).status, 400);
  }
  EXPECT_EQ(host.state_value.developer.sample_interval_seconds, 5);
  EXPECT_FALSE(std::filesystem::exists(data() / "state.json"));
  EXPECT_EQ(log_text(), "");
  EXPECT_EQ(models_checks, 0);
}

TEST(KnownSlot, OnlyTheExactIds) {
  EXPECT_TRUE(is_known_slot("win-marqo"));
  EXPECT_TRUE(is_known_slot("win-freepik"));
  EXPECT_TRUE(is_known_slot("win-mobilenet"));
  for (const char* other : {"win-Marqo", "marqo", "win-marqo ", ""}) EXPECT_FALSE(is_known_slot(other)) << other;
}

class DeleteModelSlotTest : public test::DataFolderTest {
 protected:
  DeleteModelSlotTest() { std::filesystem::create_directories(models_folder()); }
  void install(const std::string& slot, const std::string& file) {
    host.session_host.state_value.models[slot] = Installed{"1.0", std::string(64, 'a'), file};
  }
  void write_model(const std::string& name) { test::write_file(models_folder() / name, "model"); }

  test::FakeHttp http;
  test::FakeSyncHost host{http};
  static constexpr std::int64_t kNow = 1'767'225'600'000;  // 2026-01-01T00:00:00.000Z
};

TEST_F(DeleteModelSlotTest, RemovesTheEntryAndItsFileAndNotesIt) {
  install("win-marqo", "marqo-nsfw-384.onnx");
  install("win-freepik", "freepik.onnx");
  write_model("marqo-nsfw-384.onnx");
  write_model("freepik.onnx");
  host.notes["win-marqo"] = "old note";
  ASSERT_TRUE(delete_model_slot(host, "win-marqo", kNow));
  EXPECT_FALSE(host.session_host.state_value.models.contains("win-marqo"));
  EXPECT_EQ(load_state(data() / "state.json").models.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(models_folder() / "marqo-nsfw-384.onnx"));
  EXPECT_TRUE(std::filesystem::exists(models_folder() / "freepik.onnx"));
  EXPECT_EQ(host.notes["win-marqo"], "2026-01-01T00:00:00.000Z deleted, the installer's copy");
  EXPECT_NE(log_text().find("model-deleted slot=win-marqo\n"), std::string::npos);
  EXPECT_EQ(host.generation, 1u);
}

TEST_F(DeleteModelSlotTest, WithoutAnEntryNothingHappens) {
  install("win-freepik", "freepik.onnx");
  EXPECT_FALSE(delete_model_slot(host, "win-marqo", kNow));
  EXPECT_EQ(host.session_host.state_value.models.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(data() / "state.json"));
  EXPECT_TRUE(host.notes.empty());
  EXPECT_EQ(log_text().find("model-deleted"), std::string::npos);
  EXPECT_EQ(host.generation, 0u);
}

TEST_F(DeleteModelSlotTest, NamesThatAreNoPlainFileTouchNoFile) {
  // A file beside "models" that a crafted entry would reach.
  test::write_file(data() / "state-keep.txt", "keep");
  for (const char* name : {"", "../state-keep.txt", "..", "sub/x.onnx"}) {
    test::FakeSyncHost fresh{http};
    fresh.session_host.state_value.models["win-mobilenet"] = Installed{"1", "", name};
    ASSERT_TRUE(delete_model_slot(fresh, "win-mobilenet", kNow)) << name;
    EXPECT_TRUE(fresh.session_host.state_value.models.empty()) << name;
    EXPECT_EQ(fresh.notes["win-mobilenet"], "2026-01-01T00:00:00.000Z deleted, the installer's copy") << name;
    EXPECT_EQ(fresh.generation, 1u) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(data() / "state-keep.txt"));
  EXPECT_TRUE(std::filesystem::exists(models_folder()));
  EXPECT_NE(log_text().find("model-deleted slot=win-mobilenet\n"), std::string::npos);
}

TEST_F(DeleteModelSlotTest, AFileThatIsAlreadyGoneStillCounts) {
  install("win-marqo", "marqo-nsfw-384.onnx");
  ASSERT_TRUE(delete_model_slot(host, "win-marqo", kNow));
  EXPECT_EQ(host.generation, 1u);
}

}  // namespace
}  // namespace wendloft
