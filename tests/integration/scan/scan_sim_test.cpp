// wendloft-scan-sim on a real X11 screen: a held finding, then its confirmation
// 4 s of simulated time later, pushed into the data folder's queue.
#include <gtest/gtest.h>

#include "core/queue/event_queue.hpp"
#include "core/state/state.hpp"
#include "support/child_process.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/scan_tick_fixture.hpp"
#include "support/temp_folder.hpp"
#include "support/x11_screen.hpp"

namespace wendloft {
namespace {

class ScanSim : public test::DataFolderTest {
 protected:
  test::ProgramRun sim(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), std::string(WENDLOFT_BIN_DIR) + "/wendloft-scan-sim");
    return test::run_program(arguments);
  }
  test::X11Screen screen{"1280x800x24"};
};

TEST_F(ScanSim, ShowsAHeldThenAConfirmedEventAndQueuesIt) {
  const unsigned long window = screen.create_window(100, 100, 800, 500);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", window);
  screen.set_utf8_property(window, "_NET_WM_NAME", "NSFW clips - Google Search - Chromium");
  const test::ProgramRun run = sim({"--ticks", "3", "--models", (base() / "none").string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output,
            "tick 1 score=0.00 follow-up=true warning=2 events=0\n"
            "tick 2 score=0.75 follow-up=false warning=2 events=1\n"
            "tick 3 score=0.75 follow-up=false warning=2 events=0\n")
      << "the third tick belongs to the same episode";
  const EventQueue queue = load_queue(data() / "queue.json");
  ASSERT_EQ(queue.events.size(), 1u);
  EXPECT_EQ(queue.events[0].found, "search");
  EXPECT_EQ(queue.events[0].looks, 2);
  EXPECT_NE(log_text().find("] held category=sexual review=held raw=0.75 title keyword kw=nsfw by=search"),
            std::string::npos)
      << log_text();
}

TEST_F(ScanSim, ScoresAPhotoWithTheModelsOfTheFolderGiven) {
  const std::filesystem::path models = base() / "models";
  std::filesystem::create_directories(models);
  std::filesystem::copy_file(test::test_model("colour_marqo"), models / "marqo-nsfw-384.onnx");
  std::filesystem::copy_file(test::test_model("colour_freepik"), models / "freepik-nsfw-448-int8.onnx");
  screen.put_image(test::desktop_with({test::Photo{.x = 320, .y = 160, .r = 235}}, 1280, 800), 0, 0);
  const test::ProgramRun run = sim({"--ticks", "2", "--models", models.string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output,
            "tick 1 score=0.00 follow-up=true warning=2 events=0\n"
            "tick 2 score=0.92 follow-up=false warning=0 events=1\n");
  const EventQueue queue = load_queue(data() / "queue.json");
  ASSERT_EQ(queue.events.size(), 1u);
  EXPECT_EQ(queue.events[0].tier, "urgent");
  EXPECT_EQ(queue.events[0].agreement, "two_models");
}

TEST_F(ScanSim, ReadsTestModeAndOverridesFromTheAgentsState) {
  State agent;
  agent.test_until = "2099-01-01T00:00:00Z";
  agent.developer.stage2_per_minute = 3.0;
  save_state(agent);
  const unsigned long window = screen.create_window(100, 100, 800, 500);
  screen.set_window_property(0, "_NET_ACTIVE_WINDOW", window);
  screen.set_utf8_property(window, "_NET_WM_NAME", "Dog pictures - Chromium");
  const test::ProgramRun run = sim({"--ticks", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "tick 1 score=0.00 follow-up=false warning=1 events=1\n");
  const EventQueue queue = load_queue(data() / "queue.json");
  ASSERT_EQ(queue.events.size(), 1u);
  EXPECT_EQ(queue.events[0].category, "test");
  EXPECT_NE(log_text().find("] pipeline s2=flags:freepik gate=0.15/0.35 budget=3/min "), std::string::npos) << "the pipeline line of the settings in force";
}

TEST_F(ScanSim, RefusesBadArguments) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--ticks"}, {"--ticks", "0"}, {"--ticks", "-1"}, {"--ticks", "2x"},
        {"--ticks", "1", "--models"}, {"--ticks", "1", "--ticks", "2"}, {"--frames", "1"}}) {
    EXPECT_EQ(sim(arguments).exit_code, 2) << ::testing::PrintToString(arguments);
  }
}

}  // namespace
}  // namespace wendloft
