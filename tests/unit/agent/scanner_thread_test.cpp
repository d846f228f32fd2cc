#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "agent/scanner_thread.hpp"
#include "core/time/unix_time.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_scan_timer.hpp"
#include "support/fake_system_figures.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct RecordingWindow final : AgentWindow {
  bool post(AgentMessage message, std::uintptr_t wparam) override {
    posts.emplace_back(message, wparam);
    return true;
  }
  std::vector<std::pair<AgentMessage, std::uintptr_t>> posts;
};

class FixedClock final : public Clock {
 public:
  std::int64_t now_unix_ms() override { return now; }
  std::int64_t now = 1'800'000'000'000;
};

// Hands the thread a timer whose record outlives the thread.
class TimerHandle final : public platform::ScanTimer {
 public:
  explicit TimerHandle(test::FakeScanTimer& timer) : timer_(timer) {}
  std::expected<void, platform::TimerError> arm(std::int32_t period_ms, std::uint32_t delay_ms) override {
    return timer_.arm(period_ms, delay_ms);
  }
  void cancel() override { timer_.cancel(); }
  platform::WaitOutcome wait_with(platform::WakeEvent& wake, std::optional<std::chrono::milliseconds> t) override {
    return timer_.wait_with(wake, t);
  }

 private:
  test::FakeScanTimer& timer_;
};

OutgoingEvent event(std::string category, std::string tier, double score) {
  OutgoingEvent e;
  e.id = "id-" + category + "-" + tier;
  e.at = "2026-12-26T10:00:00.000Z";
  e.source = "example.com";
  e.category = std::move(category);
  e.tier = std::move(tier);
  e.score = score;
  return e;
}

// A signed-in agent, a scripted tick per period, and fakes for the timer, the
// wake event and the figures. The thread runs on the test's own thread and
// ends after `periods` ticks (or `pause_waits` waits of a pause).
class ScannerThreadTest : public test::DataFolderTest {
 protected:
  ScannerThreadTest()
      : channel(make_sync_nudges()), wake(std::make_shared<test::FakeWakeEvent>()),
        agent(protection, wake, nullptr, channel.first) {
    fs::create_directories(data());
    agent.state.value.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
    agent.token.value = "device-token";
    agent.queue.value = load_queue(data() / "queue.json");
    agent.hwnd.store(&window);
  }

  // Runs the thread; `script[i]` runs as the tick of period i.
  void run(std::vector<std::function<void(ScanResult&, ScannerState&)>> script, int pause_waits = 10) {
    int period = 0;
    run_scanner(agent, ScannerServices{
                           .figures = figures,
                           .clock = clock,
                           .tick = [&](ScanResult& result, ScannerState& state, const EffectiveSettings& settings,
                                       bool, platform::OcrEngine*) {
                             settings_seen.push_back(settings);
                             script[period++](result, state);
                           },
                           .create_ocr_engine = [] { return nullptr; },
                           .create_timer = [this]() -> std::expected<std::unique_ptr<platform::ScanTimer>,
                                                                     platform::TimerError> {
                             if (timer_fails) return std::unexpected(platform::TimerError{"no timer"});
                             return std::make_unique<TimerHandle>(*timer);
                           },
                           .trim_working_set = [this] { ++trims; },
                           .keep_running =
                               [&] {
                                 if (on_keep_running) on_keep_running();
                                 return period < static_cast<int>(script.size()) &&
                                        static_cast<int>(wake->waits.size()) < pause_waits;
                               },
                       });
  }

  std::vector<std::string> log_words(std::string_view prefix) const {
    std::vector<std::string> found;
    std::istringstream lines(log_text());
    for (std::string line; std::getline(lines, line);) {
      const std::size_t message = line.find("] ");
      if (message != std::string::npos && line.compare(message + 2, prefix.size(), prefix) == 0)
        found.push_back(line.substr(message + 2));
    }
    return found;
  }

  std::vector<std::string_view> nudges() {
    std::vector<std::string_view> out;
    while (auto reason = channel.second.receive(0ms)) out.push_back(*reason);
    return out;
  }

  std::vector<std::int32_t> armed_periods() const {
    std::vector<std::int32_t> out;
    for (const auto& arm : timer->arms) out.push_back(arm.period_ms);
    return out;
  }

  static void nothing(ScanResult&, ScannerState&) {}

  test::FakeDataProtection protection;
  std::pair<NudgeSender, NudgeReceiver> channel;
  std::shared_ptr<test::FakeWakeEvent> wake;
  AgentContext agent;
  RecordingWindow window;
  test::FakeSystemFigures figures;
  FixedClock clock;
  test::FakeScanTimer timer_record;
  test::FakeScanTimer* timer = &timer_record;
  bool timer_fails = false;
  int trims = 0;
  std::function<void()> on_keep_running;
  std::vector<EffectiveSettings> settings_seen;
};

TEST_F(ScannerThreadTest, PauseReasonsComeInTheirOrder) {
  const struct {
    const char* name;
    bool signed_in, asleep, locked, disconnected, display_off;
    std::optional<std::string_view> reason;
  } cases[] = {
      {"running", true, false, false, false, false, std::nullopt},
      {"signed out and locked", false, false, true, false, false, "signed out"},
      {"asleep and locked", true, true, true, true, true, "asleep"},
      {"locked and disconnected", true, false, true, true, false, "locked"},
      {"disconnected", true, false, false, true, true, "disconnected"},
      {"display off", true, false, false, false, true, "display off"},
  };
  for (const auto& c : cases) {
    agent.token.value = c.signed_in ? std::optional<std::string>("t") : std::nullopt;
    agent.asleep = c.asleep;
    agent.locked = c.locked;
    agent.disconnected = c.disconnected;
    agent.display_off = c.display_off;
    EXPECT_EQ(pause_reason(agent), c.reason) << c.name;
  }
}

TEST_F(ScannerThreadTest, APauseIsLoggedOnceHoweverOftenWokenAndTheTimerIsArmedAgainAfterIt) {
  on_keep_running = [&] {
    if (wake->waits.size() == 4) agent.locked = false;  // woken five times while locked
  };
  run({[&](ScanResult&, ScannerState& state) {
         state.frame_hashes = {std::uint64_t{7}};
         agent.locked = true;
       },
       nothing},
      100);
  EXPECT_EQ(log_words("scan-paused"), std::vector<std::string>{"scan-paused locked"});
  EXPECT_EQ(log_words("scan-resumed"), std::vector<std::string>{"scan-resumed"});
  EXPECT_EQ(wake->waits.size(), 5u);
  EXPECT_EQ(timer->cancels, 1);
  EXPECT_EQ(trims, 1);
  EXPECT_EQ(armed_periods(), (std::vector<std::int32_t>{5'000, 5'000}));
  EXPECT_EQ(timer->arms[0].tolerable_delay_ms, 1'000u);
  {
    std::lock_guard lock(agent.scan_stats.mutex);
    EXPECT_EQ(agent.scan_stats.value.ocr, "unavailable (no OCR language installed)");
  }
}

TEST_F(ScannerThreadTest, SignedOutPausesBeforeTheFirstTick) {
  agent.token.value.reset();
  run({nothing}, 3);
  EXPECT_EQ(log_words("scan-paused"), std::vector<std::string>{"scan-paused signed out"});
  EXPECT_TRUE(settings_seen.empty());
  EXPECT_EQ(window.posts.size(), 1u);  // the pause's status post
  EXPECT_TRUE(log_words("scanner-ready ocr=unavailable (no OCR language installed)").size() == 1);
}

TEST_F(ScannerThreadTest, BatterySaverDoublesThePeriodFromTheNextPeriodOn) {
  auto saver = [&](bool on) { figures.power = platform::PowerStatus{0, static_cast<std::uint8_t>(on ? 1 : 0)}; };
  run({[&](ScanResult&, ScannerState&) { saver(true); }, [&](ScanResult&, ScannerState&) {},
       [&](ScanResult&, ScannerState&) { saver(false); }, nothing});
  EXPECT_EQ(armed_periods(), (std::vector<std::int32_t>{5'000, 10'000, 5'000}));
}

TEST_F(ScannerThreadTest, AHeldFindingWaitsFourSecondsOtherwiseTheTimerAlone) {
  run({[](ScanResult& result, ScannerState&) { result.follow_up = true; }, nothing});
  ASSERT_EQ(timer->waits.size(), 2u);
  EXPECT_EQ(timer->waits[0], std::optional(4'000ms));
  EXPECT_EQ(timer->waits[1], std::nullopt);
}

TEST_F(ScannerThreadTest, StartIsSentOnceAndCaptureOnlyWhenTheAbilityFlips) {
  run({nothing, nothing, [](ScanResult&, ScannerState& state) { state.capture.capture_failures = 3; },
       [](ScanResult&, ScannerState& state) { state.capture.capture_failures = 4; },
       [](ScanResult&, ScannerState& state) { state.capture.capture_failures = 0; }});
  EXPECT_EQ(log_words("capturing="),
            (std::vector<std::string>{"capturing=true", "capturing=false", "capturing=true"}));
  EXPECT_EQ(nudges(), (std::vector<std::string_view>{"start", "capture", "capture"}));
  EXPECT_TRUE(agent.scan_started.load());
  EXPECT_TRUE(agent.capturing.load());
}

TEST_F(ScannerThreadTest, EventsAreLoggedAndQueuedInOrderThenOneReviewNotice) {
  run({[](ScanResult& result, ScannerState& state) {
    state.last_summary = "photo 0.71 held";
    result.events = {event("sexual", "digest", 0.714), event("test", "urgent", 1.0), event("sexual", "digest", 0.8)};
  }});
  EXPECT_EQ(log_words("flag "), (std::vector<std::string>{
                                    "flag category=sexual tier=digest score=0.71 photo 0.71 held",
                                    "flag category=test tier=urgent score=1.00 test text",
                                    "flag category=sexual tier=digest score=0.80 photo 0.71 held",
                                }));
  EXPECT_EQ(log_words("review-notice"), std::vector<std::string>{"review-notice score=0.71"});
  ASSERT_EQ(agent.queue.value.events.size(), 3u);
  EXPECT_TRUE(fs::exists(data() / "queue.json"));
  EXPECT_EQ(nudges(), (std::vector<std::string_view>{"start", "urgent"}));
  ASSERT_FALSE(window.posts.empty());
  EXPECT_EQ(window.posts.back().first, AgentMessage::review_notice);
}

TEST_F(ScannerThreadTest, AWarningIsLoggedAndPostedWithItsKind) {
  run({[](ScanResult& result, ScannerState&) {
         result.warning = WARNING_TEST;
         result.score = 1;
       },
       [](ScanResult& result, ScannerState&) {
         result.warning = WARNING_CONTENT;
         result.score = 0.956;
       }});
  EXPECT_EQ(log_words("content-warning"),
            (std::vector<std::string>{"content-warning test=true score=1.00", "content-warning test=false score=0.96"}));
  std::vector<std::uintptr_t> warnings;
  for (const auto& [message, wparam] : window.posts)
    if (message == AgentMessage::content_warning) warnings.push_back(wparam);
  EXPECT_EQ(warnings, (std::vector<std::uintptr_t>{1, 0}));
}

TEST_F(ScannerThreadTest, ModelPathsAreLoggedOnlyWhenAResolvedPathDiffers) {
  fs::create_directories(data() / "models");
  test::write_file(data() / "models" / "marqo-2.onnx", "model");
  run({[&](ScanResult&, ScannerState& state) {
         state.models.marqo_error = "failed before";
         agent.models_generation += 1;  // nothing installed yet: no change
       },
       [&](ScanResult&, ScannerState& state) {
         EXPECT_EQ(state.models.marqo_error, "failed before");
         agent.state.value.models["win-marqo"] = Installed{"2", "ab", "marqo-2.onnx"};
         agent.models_generation += 1;
       },
       [&](ScanResult&, ScannerState& state) {
         EXPECT_EQ(state.models.model_paths[0], data() / "models" / "marqo-2.onnx");
         EXPECT_FALSE(state.models.marqo_error);
         agent.state.value.models.clear();  // generation unchanged: not looked at
       },
       [&](ScanResult&, ScannerState& state) {
         EXPECT_EQ(state.models.model_paths[0], data() / "models" / "marqo-2.onnx");
       }});
  const auto lines = log_words("models-path ");
  ASSERT_EQ(lines.size(), 1u);
#ifdef _WIN32
  // The log escapes outside text, each backslash of a Windows path doubled.
  std::string logged;
  for (const char c : platform::path_to_utf8(data() / "models" / "marqo-2.onnx"))
    logged += c == '\\' ? std::string("\\\\") : std::string(1, c);
#else
  const std::string logged = (data() / "models" / "marqo-2.onnx").string();
#endif
  EXPECT_TRUE(lines[0].starts_with("models-path " + logged + " ")) << lines[0];
}

TEST_F(ScannerThreadTest, AnInstalledModelIsLoggedAtTheFirstPeriod) {
  fs::create_directories(data() / "models");
  test::write_file(data() / "models" / "mobile.onnx", "model");
  agent.state.value.models["win-mobilenet"] = Installed{"1", "ab", "mobile.onnx"};
  run({nothing});
  EXPECT_EQ(log_words("models-path ").size(), 1u);
}

TEST_F(ScannerThreadTest, FlagsSetByOthersAreTakenOnce) {
  agent.recheck = true;
  agent.episodes_reset = true;
  run({[](ScanResult&, ScannerState& state) {
         EXPECT_TRUE(state.capture.reinit_capture);
         state.capture.reinit_capture = false;
         state.episodes["sexual"] = Episode{1, true};
         state.pending_review_at = 5;
       },
       [](ScanResult&, ScannerState& state) {
         EXPECT_FALSE(state.capture.reinit_capture);
         EXPECT_EQ(state.episodes.size(), 1u);
       }});
  EXPECT_FALSE(agent.recheck.load());
  EXPECT_FALSE(agent.episodes_reset.load());
  EXPECT_EQ(log_words("episodes-reset").size(), 1u);
}

TEST_F(ScannerThreadTest, ATimerThatCannotBeMadeEndsTheThreadBeforeAnyTick) {
  timer_fails = true;
  run({nothing});
  EXPECT_EQ(log_words("timer-create-failed").size(), 1u);
  EXPECT_TRUE(settings_seen.empty());
}

TEST_F(ScannerThreadTest, TheTuningsKeywordListsAreTakenWhenItChanges) {
  Tuning tuning;
  tuning.keywords = Keywords{};
  tuning.keywords->explicit_words = std::vector<std::string>{"zzexplicit"};
  run({[&](ScanResult&, ScannerState& state) {
         EXPECT_NE(state.keywords.explicit_words, std::vector<std::string>{"zzexplicit"});
         agent.state.value.tuning = tuning;
       },
       [](ScanResult&, ScannerState& state) {
         EXPECT_EQ(state.keywords.explicit_words, std::vector<std::string>{"zzexplicit"});
       }});
}

TEST_F(ScannerThreadTest, ADeveloperIntervalOfZeroPacesAtOneSecond) {
  agent.state.value.developer.sample_interval_seconds = 0;
  run({nothing});
  EXPECT_EQ(armed_periods(), std::vector<std::int32_t>{1'000});
}

TEST(ScanIntervalTest, IntervalsAreWorkedOutIn64BitsAndHeldInRange) {
  const struct {
    const char* name;
    std::int64_t sample_ms;
    bool saver;
    std::int32_t expected;
  } cases[] = {
      {"default", 5'000, false, 5'000},
      {"battery saver", 5'000, true, 10'000},
      {"zero", 0, false, 1'000},
      {"zero under saver", 0, true, 1'000},
      {"negative", -5'000, true, 1'000},
      {"2^40", std::int64_t{1} << 40, false, 2'147'483'647},
      {"2^30 doubled", std::int64_t{1} << 30, true, 2'147'483'647},
      {"largest", 2'147'483'647, false, 2'147'483'647},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_interval_ms(c.sample_ms, c.saver), c.expected) << c.name;
}

}  // namespace
}  // namespace wendloft

namespace wendloft {
namespace {

struct CountingContext final : platform::GpuContext {
  void copy_subresource_region(platform::GpuTexture&, std::uint32_t, std::uint32_t, std::uint32_t,
                               platform::GpuTexture&, std::uint32_t,
                               const std::optional<platform::TextureBox>&) override {}
  void generate_mips(platform::ShaderResourceView&) override {}
  std::expected<platform::MappedTexture, platform::DisplayError> map_read(platform::GpuTexture&) override {
    return platform::MappedTexture{};
  }
  void unmap(platform::GpuTexture&) override {}
  void flush() override { ++flushes; }
  int flushes = 0;
};

struct BareTexture final : platform::GpuTexture {
  platform::TextureDescription description() const override { return {}; }
};

struct BareView final : platform::ShaderResourceView {};

TEST(UnloadModelsOnPauseTest, DisplayTexturesAndDisplayMemoryGoTheDisplayListStays) {
  ScannerState state;
  auto context = std::make_shared<CountingContext>();
  CaptureOutput output;
  output.context = context;
  output.frame_texture = std::make_shared<BareTexture>();
  output.frame_view = std::make_shared<BareView>();
  output.frame_staging = std::make_shared<BareTexture>();
  output.region_staging = std::make_shared<BareTexture>();
  output.width = 640;
  output.region_staging_width = 64;
  state.capture.outputs = std::vector<CaptureOutput>{output};
  reset_display_lists(state, 1);
  state.frame_hashes[0] = 42;
  state.regions_left[0] = true;
  state.last_results[0] = LastResult{"photo", 0.7, std::nullopt};

  unload_models_on_pause(state);

  ASSERT_TRUE(state.capture.outputs);
  ASSERT_EQ(state.capture.outputs->size(), 1u);
  const CaptureOutput& kept = state.capture.outputs->front();
  EXPECT_FALSE(kept.frame_texture || kept.frame_view || kept.frame_staging || kept.region_staging);
  EXPECT_EQ(kept.width, 0u);  // the next frame makes its texture anew
  EXPECT_EQ(kept.region_staging_width, 0u);
  EXPECT_EQ(context->flushes, 1);
  EXPECT_FALSE(state.frame_hashes[0]);
  EXPECT_FALSE(state.regions_left[0]);
  EXPECT_FALSE(state.last_results[0]);
  EXPECT_FALSE(state.models.marqo_session || state.models.stage2_session);
}

}  // namespace
}  // namespace wendloft
