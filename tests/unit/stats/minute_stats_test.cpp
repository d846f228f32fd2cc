#include <gtest/gtest.h>

#include "core/json/writer.hpp"
#include "core/stats/minute_stats.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_system_figures.hpp"

namespace wendloft {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;  // 2023-11-14T22:13:20.000Z

ScanStats busy_minute() {
  ScanStats s;
  s.pipeline = "s2=freepik/flags per-min=6";
  s.neutralRule = "0.95";
  s.ticks = 12;
  s.changedTicks = 5;
  s.framesAnalyzed = 4;
  s.frameMs = 10.0;
  s.regionsScored = 3;
  s.marqoMs = 91.5;
  s.marqoLoads = 1;
  s.stage2Runs = 2;
  s.stage2Ms = 401.0;
  s.stage2Loads = 1;
  s.stage2LoadMs = 250.4;
  s.cueMarqo = 1;
  s.cueSkin = 2;
  s.cueWindow = 3;
  s.cueAlways = 4;
  s.cueVision = 5;
  s.closerSkipped = 6;
  s.overruled = 7;
  s.standIns = 8;
  s.ocrRuns = 2;
  s.ocrMs = 300.0;
  s.windowPasses = 9;
  s.seenHits = 10;
  return s;
}

TEST(StatsLine, WritesTheLineAndTheObject) {
  test::FakeSystemFigures figures;
  figures.processors = 4;
  figures.working_set = 52'428'800;  // 50 MB
  ScanStats baseline;
  baseline.ticks = 2;
  baseline.frameMs = 2.0;
  const MinuteStats value = stats_line(figures, kNow, 60'500, baseline, busy_minute(), 1210.0, 5000);

  EXPECT_EQ(value.find("line")->text,
            "stats secs=60 cpu=2.0% cpu-all=0.50% mem=50MB ticks=10 changed=5 frames=4 frame-ms=2.0 marqo=3x30ms "
            "loads=1 s2=freepik/flags runs=2x200ms loads=1x250ms cues=m1/s2/w3/a4/v5 skipped=6 overruled=7 "
            "stand-ins=8 nv=0.95 ocr=2x150ms window=9 seen=10 interval=5s power=ac");
  json::Value without_line = value;
  std::erase_if(without_line.members, [](const json::Member& m) { return m.key == "line"; });
  EXPECT_EQ(json::to_compact(without_line),
            R"({"at":"2023-11-14T22:13:20.000Z","changedTicks":5,"cpuPct":2.0,"cpuPctAll":0.5,"frameMs":2.0,)"
            R"("frames":4,"intervalSeconds":5,"marqo":{"loads":1,"ms":30.5,"runs":3},"memMb":50.0,)"
            R"("ocr":{"ms":150.0,"runs":2},"pipeline":"s2=freepik/flags per-min=6","power":"ac","seconds":60.5,)"
            R"("seenHits":10,"stage2":{"cues":{"always":4,"marqo":1,"skin":2,"vision":5,"window":3},"loadMs":250.4,)"
            R"("loads":1,"model":"s2=freepik/flags","ms":200.5,"neutralRule":"0.95","overruled":7,"runs":2,)"
            R"("skipped":6,"standIns":8},"ticks":10,"windowPasses":9})");
}

TEST(StatsLine, EmptyMinuteDividesByNothing) {
  test::FakeSystemFigures figures;
  figures.processors = 0;          // unknown: counts as one
  figures.working_set.reset();     // unreadable: 0 MB
  ScanStats baseline = busy_minute();
  ScanStats current = busy_minute();
  current.ticks = 3;               // went down: 0, not a wrap-around
  current.frameMs = 1.0;
  current.pipeline.clear();
  current.neutralRule = "off";
  const MinuteStats value = stats_line(figures, kNow, 0, baseline, current, 0.0, 999);

  EXPECT_EQ(value.find("line")->text,
            "stats secs=0 cpu=null% cpu-all=null% mem=0MB ticks=0 changed=0 frames=0 frame-ms=0.0 marqo=0x0ms loads=0 "
            "s2=? runs=0x0ms loads=0x0ms cues=m0/s0/w0/a0/v0 skipped=0 overruled=0 stand-ins=0 nv=off ocr=0x0ms "
            "window=0 seen=0 interval=0s power=ac");
  EXPECT_TRUE(value.find("cpuPct")->is_null());
  EXPECT_TRUE(value.find("cpuPctAll")->is_null());
  EXPECT_EQ(json::to_compact(*value.find("stage2")),
            R"({"cues":{"always":0,"marqo":0,"skin":0,"vision":0,"window":0},"loadMs":0.0,"loads":0,)"
            R"("model":"s2=?","ms":0.0,"neutralRule":"off","overruled":0,"runs":0,"skipped":0,"standIns":0})");
  EXPECT_EQ(json::to_compact(*value.find("ticks")), "0");
}

TEST(PowerWord, ReadsSaverThenLinePower) {
  using platform::PowerStatus;
  struct Case {
    const char* name;
    std::deque<std::optional<PowerStatus>> answers;
    const char* word;
    int calls;
  };
  const Case cases[] = {
      {"saver", {PowerStatus{1, 1}}, "saver", 1},
      {"battery", {PowerStatus{0, 0}, PowerStatus{0, 0}}, "battery", 2},
      {"line power", {PowerStatus{1, 0}, PowerStatus{1, 0}}, "ac", 2},
      {"unknown line", {PowerStatus{255, 0}, PowerStatus{255, 0}}, "ac", 2},
      {"both calls fail", {std::nullopt, std::nullopt}, "ac", 2},
      {"first fails, second on battery", {std::nullopt, PowerStatus{0, 0}}, "battery", 2},
      {"second fails", {PowerStatus{0, 0}, std::nullopt}, "ac", 2},
  };
  for (const auto& c : cases) {
    test::FakeSystemFigures figures;
    figures.power_answers = c.answers;
    EXPECT_STREQ(power_word(figures), c.word) << c.name;
    EXPECT_EQ(figures.power_calls, c.calls) << c.name;
  }
}

TEST(ProcessCpuMs, AddsKernelAndUserTimeAndFailsToZero) {
  test::FakeSystemFigures figures;
  figures.times = platform::ProcessTimes{12'345'000, 20'000};  // 1234.5 ms + 2 ms
  EXPECT_DOUBLE_EQ(process_cpu_ms(figures), 1236.5);
  figures.times.reset();
  EXPECT_EQ(process_cpu_ms(figures), 0.0);
}

using MinuteStepTest = test::DataFolderTest;

TEST_F(MinuteStepTest, WritesOneLineOnceAMinuteHasPassed) {
  test::FakeSystemFigures figures;
  MinuteStep step;
  ScanStats live;
  figures.set_cpu_ms(100.0);
  EXPECT_FALSE(step.after_tick(figures, kNow, live, 5000));  // first tick: the baseline
  live.ticks = 7;
  figures.set_cpu_ms(700.0);
  EXPECT_FALSE(step.after_tick(figures, kNow + 59'999, live, 5000));
  const auto minute = step.after_tick(figures, kNow + 60'000, live, 5000);
  ASSERT_TRUE(minute);
  EXPECT_EQ(json::to_compact(*minute->find("cpuPct")), "1.0");
  EXPECT_EQ(json::to_compact(*minute->find("ticks")), "7");
  EXPECT_NE(log_text().find("] stats secs=60 cpu=1.0% "), std::string::npos) << log_text();

  // The new baseline starts at that tick.
  live.ticks = 9;
  EXPECT_FALSE(step.after_tick(figures, kNow + 119'999, live, 5000));
  const auto next = step.after_tick(figures, kNow + 120'000, live, 5000);
  ASSERT_TRUE(next);
  EXPECT_EQ(json::to_compact(*next->find("ticks")), "2");
}

TEST_F(MinuteStepTest, PauseStartsTheMinuteAtTheNextTick) {
  test::FakeSystemFigures figures;
  MinuteStep step;
  ScanStats live;
  EXPECT_FALSE(step.after_tick(figures, kNow, live, 5000));
  step.drop_baseline();
  EXPECT_FALSE(step.after_tick(figures, kNow + 90'000, live, 5000));  // a new baseline, not a line
  EXPECT_TRUE(step.after_tick(figures, kNow + 150'000, live, 5000));
}

}  // namespace
}  // namespace wendloft
