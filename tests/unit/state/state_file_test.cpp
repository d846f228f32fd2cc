#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/state/state.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultState = R"({
  "server": null,
  "thresholds": {
    "digest": 0.6,
    "urgent": 0.9
  },
  "testUntil": null,
  "onboardingComplete": false,
  "reportedOff": false,
  "tuning": null,
  "tuningCheckedAt": null,
  "models": {},
  "developer": {
    "thresholds": null,
    "episodeWindowSeconds": null,
    "sampleIntervalSeconds": null,
    "meteredDownloads": false,
    "stage2Mode": null,
    "stage2Model": null,
    "marqoGate": null,
    "skinGate": null,
    "stage2PerMinute": null,
    "keepLoadedSeconds": null,
    "backoffMarqoHits": null,
    "ocrIntervalSeconds": null,
    "ocrTitleSeconds": null,
    "windowCheckSeconds": null,
    "suggestiveHead": null,
    "logRegions": null,
    "urgentNeedsTwo": null,
    "reviewNeedsTwo": null,
    "nextCaptureConfirms": null,
    "neutralOverrules": null,
    "neutralOverrulesFrom": null
  }
})";

constexpr std::string_view kFullState = R"({
  "server": {
    "mode": "selfHosted",
    "baseUrl": "https://reports.example.org/wendloft"
  },
  "thresholds": {
    "digest": 0.45,
    "urgent": 1.0
  },
  "testUntil": "2030-01-01T00:00:00Z",
  "onboardingComplete": true,
  "reportedOff": true,
  "tuning": {
    "version": "line\nbreak \"quoted\"",
    "episodeWindowSeconds": 90.0,
    "sampleIntervalSeconds": null,
    "levels": null,
    "keywords": {
      "explicit": [
        "a"
      ],
      "context": []
    },
    "stage1": null,
    "stage2": null,
    "ocr": null,
    "windowCheckSeconds": null,
    "urgentNeedsTwoCaptures": null,
    "reviewNeedsTwoCaptures": null,
    "nextCaptureConfirms": false
  },
  "tuningCheckedAt": -1700000000000,
  "models": {
    "win-freepik": {
      "version": "2",
      "sha256": "ab12",
      "file": "freepik-nsfw-448-int8.onnx"
    },
    "win-marqo": {
      "version": "1.0.3",
      "sha256": "00ff",
      "file": "marqo-nsfw-384.onnx"
    }
  },
  "developer": {
    "thresholds": {
      "digest": 0.3,
      "urgent": 0.5
    },
    "episodeWindowSeconds": null,
    "sampleIntervalSeconds": 2.0,
    "meteredDownloads": true,
    "stage2Mode": "always",
    "stage2Model": null,
    "marqoGate": null,
    "skinGate": null,
    "stage2PerMinute": null,
    "keepLoadedSeconds": null,
    "backoffMarqoHits": null,
    "ocrIntervalSeconds": null,
    "ocrTitleSeconds": null,
    "windowCheckSeconds": null,
    "suggestiveHead": null,
    "logRegions": true,
    "urgentNeedsTwo": null,
    "reviewNeedsTwo": null,
    "nextCaptureConfirms": null,
    "neutralOverrules": null,
    "neutralOverrulesFrom": null
  }
})";

class StateFileTest : public test::DataFolderTest {
 protected:
  fs::path state_path() const { return data() / "state.json"; }
  State load_text(std::string_view text) {
    fs::create_directories(data());
    test::write_file(state_path(), text);
    return load_state(state_path());
  }
};

TEST_F(StateFileTest, DefaultAndFullStatesRoundTripByteForByte) {
  EXPECT_EQ(state_json_text(State{}), kDefaultState);
  EXPECT_EQ(load_text(kDefaultState), State{});

  const State full = load_text(kFullState);
  ASSERT_TRUE(full.server);
  EXPECT_EQ(full.server->mode, ServerMode::selfHosted);
  EXPECT_EQ(full.tuning_checked_at, -1700000000000);
  EXPECT_EQ(full.models.size(), 2u);
  EXPECT_EQ(full.developer.stage2_mode, "always");
  EXPECT_EQ(state_json_text(full), kFullState);

  save_state(full);
  EXPECT_EQ(test::read_file(state_path()), kFullState);
  EXPECT_FALSE(fs::exists(data() / "state.tmp"));
  EXPECT_EQ(load_state(state_path()), full);
}

TEST_F(StateFileTest, FilesThatFallBackToTheDefaultState) {
  const char* cases[] = {
      R"({"thresholds": null, "onboardingComplete": true})",
      R"({"server": null, "server": {"mode": "managed", "baseUrl": "x"}, "onboardingComplete": true})",
      R"({"tuningCheckedAt": 5.0, "onboardingComplete": true})",
      R"({"tuningCheckedAt": "5", "onboardingComplete": true})",
      R"({"tuningCheckedAt": 9223372036854775808, "onboardingComplete": true})",
      R"({"server": {"mode": "Managed", "baseUrl": "x"}, "onboardingComplete": true})",
      R"({"server": {"mode": {"managed": 1}, "baseUrl": "x"}, "onboardingComplete": true})",
      R"({"server": {"baseUrl": "x"}, "onboardingComplete": true})",
      R"({"server": ["managed", "x"], "onboardingComplete": true})",
      R"({"onboardingComplete": null})",
      R"({"reportedOff": 1, "onboardingComplete": true})",
      R"({"testUntil": 5, "onboardingComplete": true})",
      R"({"models": null, "onboardingComplete": true})",
      R"({"models": {"win-marqo": {"version": "1", "sha256": "a"}}, "onboardingComplete": true})",
      R"({"tuning": {"version": 1}, "onboardingComplete": true})",
      R"({"developer": null, "onboardingComplete": true})",
      R"({"developer": {"meteredDownloads": null}, "onboardingComplete": true})",
      R"({"thresholds": {"digest": 0.5}, "onboardingComplete": true})",
      R"([null, {"digest": 0.5, "urgent": 0.7}, null, true, false, null, null, {}, {}])",
      R"({"onboardingComplete": true} {})",
      "\xEF\xBB\xBF{\"onboardingComplete\": true}",
      R"({"onboardingComplete": true)",
      "",
  };
  for (const char* text : cases) EXPECT_EQ(load_text(text), State{}) << text;
  EXPECT_NE(log_text().find("state-read-failed error="), std::string::npos);
}

TEST_F(StateFileTest, FilesThatLoad) {
  const State no_thresholds = load_text(R"({"onboardingComplete": true, "testUntil": null, "unknown": {"x": [1, {}]},
                                           "tuning": null, "tuningCheckedAt": 5})");
  EXPECT_TRUE(no_thresholds.onboarding_complete);
  EXPECT_EQ(no_thresholds.thresholds, (Thresholds{0.6, 0.9}));
  EXPECT_EQ(no_thresholds.tuning_checked_at, 5);
  EXPECT_FALSE(no_thresholds.tuning);

  const State models = load_text(R"({"models": {
      "win-marqo": {"version": "1", "sha256": "a", "file": "first.onnx"},
      "win-mobilenet": {"version": "3", "sha256": "c", "file": "m.onnx", "extra": true},
      "win-marqo": {"version": "2", "sha256": "b", "file": "second.onnx"}}})");
  ASSERT_EQ(models.models.size(), 2u);
  EXPECT_EQ(models.models.at("win-marqo"), (Installed{"2", "b", "second.onnx"}));
  const std::string written = state_json_text(models);
  EXPECT_LT(written.find("\"win-marqo\""), written.find("\"win-mobilenet\""));

  const State one_key_mode = load_text(R"({"server": {"mode": {"managed": null}, "baseUrl": "https://x.example"}})");
  ASSERT_TRUE(one_key_mode.server);
  EXPECT_EQ(one_key_mode.server->mode, ServerMode::managed);
  EXPECT_EQ(load_text(R"({"tuning": {}})").tuning, Tuning{});
}

TEST_F(StateFileTest, FormerManagedAddressBecomesTheManagedOne) {
  const std::string former(FORMER_MANAGED_BASE_URL);
  struct Case {
    std::string mode;
    std::string base_url;
    std::string loaded;
  };
  const Case cases[] = {
      {"managed", former, std::string(MANAGED_BASE_URL)},
      {"managed", former + "//", std::string(MANAGED_BASE_URL)},
      {"managed", former + "/x", former + "/x"},
      {"managed", former.substr(0, former.size() - 1), former.substr(0, former.size() - 1)},
      {"selfHosted", former, former},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"server": {"mode": ")" + c.mode + R"(", "baseUrl": ")" + c.base_url + "\"}}";
    const State state = load_text(text);
    ASSERT_TRUE(state.server) << text;
    EXPECT_EQ(state.server->base_url, c.loaded) << text;
    // Loading never rewrites the file.
    EXPECT_EQ(test::read_file(state_path()), text);
  }

  // The next save writes the new address.
  save_state(load_text(R"({"server": {"mode": "managed", "baseUrl": ")" + former + R"(/"}})"));
  EXPECT_NE(test::read_file(state_path())
                .find("\"server\": {\n    \"mode\": \"managed\",\n    \"baseUrl\": \"" + std::string(MANAGED_BASE_URL) + "\"\n  },"),
            std::string::npos);
}

TEST_F(StateFileTest, ModelFileNamesMustStayInTheModelsFolder) {
  const State state = load_text(R"({"onboardingComplete": true, "models": {
      "win-marqo": {"version": "1", "sha256": "a", "file": "../../outside.onnx"},
      "win-freepik": {"version": "1", "sha256": "a", "file": "/etc/passwd"},
      "win-mobilenet": {"version": "1", "sha256": "a", "file": "mobilenet-224.onnx"},
      "evil\nslot": {"version": "1", "sha256": "a", "file": "C:evil.onnx"}}})");
  EXPECT_TRUE(state.onboarding_complete);
  ASSERT_EQ(state.models.size(), 1u);
  EXPECT_TRUE(state.models.contains("win-mobilenet"));
  EXPECT_NE(log_text().find("state-model-dropped slot=win-marqo reason=file-name"), std::string::npos);
  EXPECT_NE(log_text().find("state-model-dropped slot=evil\\x0aslot reason=file-name"), std::string::npos);

  const std::pair<const char*, bool> names[] = {
      {"marqo-nsfw-384.onnx", true}, {"a..b", true}, {"", false},        {".", false},
      {"..", false},                 {"a/b", false}, {"a\\b", false},     {"/abs", false},
      {"C:x", false},                {"..\\x", false}, {"x:stream", false},
  };
  for (const auto& [name, plain] : names) EXPECT_EQ(is_plain_file_name(name), plain) << name;
  EXPECT_FALSE(is_plain_file_name(std::string_view("a\0b", 3)));
  EXPECT_EQ(installed_model_path("/m", Installed{"1", "a", "x.onnx"}), fs::path("/m/x.onnx"));
  EXPECT_EQ(installed_model_path("/m", Installed{"1", "a", "../x.onnx"}), std::nullopt);
}

TEST_F(StateFileTest, MissingFileIsQuietUnreadableFileIsLogged) {
  EXPECT_EQ(load_state(state_path()), State{});
  EXPECT_EQ(log_text().find("state-read-failed"), std::string::npos);
  fs::create_directories(state_path());
  EXPECT_EQ(load_state(state_path()), State{});
  EXPECT_NE(log_text().find("state-read-failed error=unreadable"), std::string::npos);
}

TEST_F(StateFileTest, FailedSaveLogsAndLeavesTheFileAsItWas) {
  State state;
  state.onboarding_complete = true;
  save_state(state);
  const std::string before = test::read_file(state_path());
  fs::create_directory(data() / "state.tmp");
  state.reported_off = true;
  save_state(state);
  EXPECT_EQ(test::read_file(state_path()), before);
  EXPECT_NE(log_text().find("state-write-failed"), std::string::npos);
}

}  // namespace
}  // namespace wendloft
