// The first stage over a captured display (scriptable capture) and the real runtime.
#include <gtest/gtest.h>

#include "core/capture/acquire_frame.hpp"
#include "core/capture/init_capture.hpp"
#include "core/scoring/closer_look.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_display_capture.hpp"
#include "support/test_images.hpp"

namespace wendloft {
namespace {

std::filesystem::path model(const char* name) { return std::filesystem::path(WENDLOFT_TEST_MODELS_DIR) / name; }

class CloserLook : public test::DataFolderTest {
 protected:
  // A 1920 x 1080 display, analysed at level 1, showing blue with a red square at (800, 400) to (1199, 799).
  void SetUp() override {
    auto& screen = system.add_output(system.add_adapter(), {0, 0, 1920, 1080});
    init_capture(capture, system, 0);
    test::TestImage desktop(1920, 1080, /*b*/ 200, /*g*/ 0, /*r*/ 0);
    desktop.fill(800, 400, 400, 400, 0, 0, 250);
    screen.push_image(test::FakeImage{desktop.width, desktop.height, desktop.bytes});
    ASSERT_EQ(acquire_output_frame(capture.outputs->front()), FrameStatus::new_frame);
  }
  FirstStageContext context() { return {models, capture.outputs, stats, settings}; }

  test::FakeDisplaySystem system;
  CaptureState capture;
  ModelSessions models;
  ScanStats stats;
  EffectiveSettings settings;
};

TEST_F(CloserLook, LooksAtTheRegionsOwnPixels) {
  models.model_paths[0] = model("probe.onnx");  // answers the mean of R, G and B
  const auto red = closer_look(context(), 0, {400, 200, 200, 200}, 1);
  ASSERT_TRUE(red);
  EXPECT_NEAR(red->score, (250 / 255.0f - 0.5f) / 0.5f, 1e-3);
  EXPECT_FALSE(red->has_cues) << "three outputs carry no vision cues";
  const auto blue = closer_look(context(), 0, {0, 0, 200, 200}, 1);
  ASSERT_TRUE(blue);
  EXPECT_NEAR(blue->score, -1.0f, 1e-3);
  EXPECT_EQ(stats.marqoLoads, 1u);
  EXPECT_GT(stats.marqoMs, 0.0);
}

TEST_F(CloserLook, FiveOutputsCarryTheVisionCuesWhenTheyAreOn) {
  models.model_paths[0] = model("constant5.onnx");  // 0.9, 0.05, 0.6, 0.7, 0.8
  auto result = closer_look(context(), 0, {10, 10, 100, 100}, 1);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (Stage1Result{true, 0.6f, 0.7f, 0.8f, 0.9f}));
  settings.tessarn_vision = false;
  result = closer_look(context(), 0, {10, 10, 100, 100}, 1);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (Stage1Result{false, 0, 0, 0, 0.9f}));
}

TEST_F(CloserLook, NothingWithoutAModelAFrameOrARun) {
  models.model_paths[0] = model("probe.onnx");
  models.marqo_error = "marqo-nsfw-384.onnx: broken";
  EXPECT_FALSE(closer_look(context(), 0, {0, 0, 100, 100}, 1));
  EXPECT_FALSE(models.marqo_session) << "a recorded failure is not retried";
  models.marqo_error.reset();
  EXPECT_FALSE(closer_look(context(), 1, {0, 0, 100, 100}, 1)) << "no such display";
  std::optional<std::vector<CaptureOutput>> no_list;
  EXPECT_FALSE(closer_look({models, no_list, stats, settings}, 0, {0, 0, 100, 100}, 1));
  EXPECT_EQ(stats.marqoLoads, 0u);

  models.model_paths[0] = base() / "missing.onnx";
  EXPECT_FALSE(closer_look(context(), 0, {0, 0, 100, 100}, 1));
  EXPECT_TRUE(models.marqo_error);
}

TEST_F(CloserLook, RunFailureIsLoggedShortened) {
  models.model_paths[0] = model("fixed_size.onnx");  // refuses 384 x 384 at run time
  EXPECT_FALSE(closer_look(context(), 0, {0, 0, 100, 100}, 1));
  const std::string log = log_text();
  const auto at = log.find("] model-run-failed Marqo ");
  ASSERT_NE(at, std::string::npos) << log;
  const auto line_end = log.find('\n', at);
  const std::string error = log.substr(at + 25, line_end - at - 25);
  EXPECT_EQ(error.rfind("Got invalid dimensions", 0), 0u) << error;
  // The runtime's text spans lines: its line breaks are escaped, and it is cut to 120 characters.
  std::size_t escapes = 0;
  for (auto escape = error.find("\\x0a"); escape != std::string::npos; escape = error.find("\\x0a", escape + 1))
    ++escapes;
  EXPECT_GT(escapes, 0u);
  EXPECT_EQ(error.size() - 3 * escapes, 120u) << error;
}

}  // namespace
}  // namespace wendloft
