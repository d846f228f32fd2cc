#include <gtest/gtest.h>


#include "core/onnx/model_session.hpp"
#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

std::filesystem::path model(const char* name) { return std::filesystem::path(WENDLOFT_TEST_MODELS_DIR) / name; }

std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

class LoadModel : public test::DataFolderTest {
 protected:
  ModelSessions sessions;
  ScanStats stats;
};

TEST_F(LoadModel, LoadsOnceCountsAndLogs) {
  sessions.model_paths[0] = model("probe.onnx");
  ModelSession* first = load_model(sessions, stats, ModelSlot::marqo, 1'000);
  ASSERT_NE(first, nullptr) << sessions.marqo_error.value_or("");
  EXPECT_EQ(first->slot(), ModelSlot::marqo);
  EXPECT_EQ(first->input_names(), std::vector<std::string>{"pixels"});
  EXPECT_EQ(first->output_names(), std::vector<std::string>{"means"});
  EXPECT_EQ(sessions.marqo_used_at, 1'000) << "stamped with the tick's time, not the system clock";
  EXPECT_EQ(load_model(sessions, stats, ModelSlot::marqo, 2'000), first);
  EXPECT_EQ(sessions.marqo_used_at, 2'000);
  EXPECT_EQ(stats.marqoLoads, 1u);
  EXPECT_GT(stats.marqoLoadMs, 0.0);
  EXPECT_EQ(stats.stage2Loads, 0u);
  const std::string log = log_text();
  const auto at = log.find("] model-loaded marqo ms=");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string ms = log.substr(at + 24, log.find('\n', at) - at - 24);
  EXPECT_FALSE(ms.empty());
  EXPECT_EQ(ms.find_first_not_of("0123456789"), std::string::npos) << ms;
  EXPECT_EQ(count_of(log_text(), "model-loaded"), 1u);
}

TEST_F(LoadModel, LoadsFromAFolderWithANonAsciiName) {
  const std::filesystem::path folder = data() / platform::path_from_utf8("mod\xC3\xA8les \xE6\x97\xA5\xE6\x9C\xAC");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(model("probe.onnx"), folder / "probe.onnx");
  sessions.model_paths[0] = folder / "probe.onnx";
  ModelSession* session = load_model(sessions, stats, ModelSlot::marqo, 1'000);
  ASSERT_NE(session, nullptr) << sessions.marqo_error.value_or("");
  EXPECT_EQ(session->input_names(), std::vector<std::string>{"pixels"});
}

TEST_F(LoadModel, CloserLookSlotOnlyWhenChosen) {
  sessions.model_paths[1] = model("constant4.onnx");
  sessions.model_paths[2] = model("constant5.onnx");
  sessions.stage2_slot = ModelSlot::freepik;
  EXPECT_EQ(load_model(sessions, stats, ModelSlot::mobilenet, 1'000), nullptr);
  EXPECT_FALSE(sessions.stage2_session);
  EXPECT_FALSE(sessions.stage2_error);
  EXPECT_EQ(sessions.stage2_used_at, 0);
  EXPECT_EQ(stats.stage2Loads, 0u);

  ModelSession* freepik = load_model(sessions, stats, ModelSlot::freepik, 1'000);
  ASSERT_NE(freepik, nullptr);
  EXPECT_EQ(freepik->slot(), ModelSlot::freepik);
  EXPECT_EQ(stats.stage2Loads, 1u);
  EXPECT_EQ(stats.marqoLoads, 0u);
  EXPECT_NE(log_text().find("model-loaded freepik ms="), std::string::npos);
}

TEST_F(LoadModel, FailureIsRememberedAndLoggedOnce) {
  struct Case {
    std::filesystem::path file;
    std::string expected_prefix;
  };
  const std::filesystem::path missing = base() / "models" / "marqo-nsfw-384.onnx";
  const Case cases[] = {
      {missing, "marqo-nsfw-384.onnx: File at `" + missing.string() + "` does not exist"},
      {model("garbage.onnx"), "garbage.onnx: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    ModelSessions fresh;
    fresh.model_paths[0] = c.file;
    std::filesystem::remove(data() / "wendloft.log");
    EXPECT_EQ(load_model(fresh, stats, ModelSlot::marqo, 1'000), nullptr);
    ASSERT_TRUE(fresh.marqo_error);
    if (c.file == missing) {
      EXPECT_EQ(*fresh.marqo_error, c.expected_prefix);
    } else {
      EXPECT_EQ(fresh.marqo_error->rfind(c.expected_prefix, 0), 0u) << *fresh.marqo_error;
      EXPECT_GT(fresh.marqo_error->size(), c.expected_prefix.size() + 10) << "the runtime's own text follows";
    }
    fresh.marqo_used_at = 0;
    EXPECT_EQ(load_model(fresh, stats, ModelSlot::marqo, 5'000), nullptr);  // not retried
    EXPECT_EQ(fresh.marqo_used_at, 5'000);                                  // but stamped
    EXPECT_EQ(count_of(log_text(), "model-load-failed marqo\n"), 1u) << log_text();
    EXPECT_EQ(count_of(log_text(), "model-load-failed"), 1u);
  }
  EXPECT_EQ(stats.marqoLoads, 0u);
}

// An environment that could not be made; counts how often it is asked for.
int broken_asked = 0;
const std::expected<OnnxEnvironment, std::string>& broken_environment() {
  static const std::expected<OnnxEnvironment, std::string> broken = std::unexpected(std::string("no runtime here"));
  ++broken_asked;
  return broken;
}

// The real environment; counts how often it is asked for.
int real_asked = 0;
const std::expected<OnnxEnvironment, std::string>& counted_environment() {
  ++real_asked;
  return onnx_environment_init();
}

TEST_F(LoadModel, EnvironmentFailureBecomesEachSlotsFailure) {
  broken_asked = 0;
  sessions.model_paths[0] = model("probe.onnx");
  EXPECT_EQ(load_model(sessions, stats, ModelSlot::marqo, 1'000, broken_environment), nullptr);
  EXPECT_EQ(sessions.marqo_error, "probe.onnx: no runtime here");
  EXPECT_EQ(load_model(sessions, stats, ModelSlot::freepik, 1'000, broken_environment), nullptr);
  EXPECT_EQ(sessions.stage2_error, "freepik-nsfw-448-int8.onnx: no runtime here");
  EXPECT_EQ(load_model(sessions, stats, ModelSlot::marqo, 1'000, broken_environment), nullptr);
  EXPECT_EQ(broken_asked, 2) << "a recorded failure does not ask again";
  EXPECT_EQ(count_of(log_text(), "model-load-failed marqo\n"), 1u);
  EXPECT_EQ(count_of(log_text(), "model-load-failed freepik\n"), 1u);
}

TEST_F(LoadModel, EnvironmentIsAskedForOnlyWhenALoadStarts) {
  real_asked = 0;
  sessions.model_paths[0] = model("probe.onnx");
  sessions.stage2_slot = ModelSlot::freepik;
  EXPECT_EQ(load_model(sessions, stats, ModelSlot::mobilenet, 1'000, counted_environment), nullptr);
  EXPECT_EQ(real_asked, 0) << "a closer-look slot that is not chosen touches nothing";
  ASSERT_NE(load_model(sessions, stats, ModelSlot::marqo, 1'000, counted_environment), nullptr);
  ASSERT_NE(load_model(sessions, stats, ModelSlot::marqo, 1'000, counted_environment), nullptr);
  EXPECT_EQ(real_asked, 1) << "a loaded session is used as it is";
}

TEST(ModelSlots, FilesSizesAndServerIds) {
  const std::filesystem::path folder = platform::program_folder();
  EXPECT_EQ(default_model_path(ModelSlot::marqo), folder / "models" / "marqo-nsfw-384.onnx");
  EXPECT_EQ(default_model_path(ModelSlot::freepik, "/opt/w"), "/opt/w/models/freepik-nsfw-448-int8.onnx");
  EXPECT_EQ(default_model_path(ModelSlot::mobilenet, {}), "models/mobilenet-224.onnx");
  EXPECT_EQ(slot_info(ModelSlot::marqo).input_size, 384u);
  EXPECT_EQ(slot_info(ModelSlot::freepik).input_size, 448u);
  EXPECT_EQ(slot_info(ModelSlot::mobilenet).input_size, 224u);
  EXPECT_EQ(SLOT_IDS, (std::array<std::string_view, 3>{"win-marqo", "win-freepik", "win-mobilenet"}));
}

}  // namespace
}  // namespace wendloft
