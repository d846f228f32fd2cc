// The agent over a long run: the real program under a private Xvfb, signed in to
// the local server that hands it the tiny test models of build/test-models,
// scanning every 2 s while the screen changes every 5 s (photo-like pictures, a
// page of text with explicit words, window titles with an explicit search), then
// a static screen. At the end it quits through the tray, so its last sync round
// runs, and prints: the CPU time per tick (median, 95th percentile), the CPU share
// of one core on the changing and on the static screen, the resident memory over
// the run, and the events flagged, queued and delivered.
// On Windows there is no screen to make: the agent looks at the desktop it is
// given, its resident memory is the working set, and the private bytes, handles
// and threads are printed too.
// The episode window is 0 s unless given, so that every confirmed finding becomes
// an event that the queue and the sync rounds carry.
// Usage: bench_soak [--minutes N | --seconds S] [--static-seconds S] [--episode-seconds E] [--log FILE]
// (default 10 minutes, 120 s static, 0 s; --seconds for a short run, whose static
// screen and settling times shrink with it; --log keeps a copy of the agent's log)

// The platform headers name Windows' message constants themselves, so they come
// before <windows.h>, whose macros of those names would break them.
#include "agent/tray_status.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "agent_bench.hpp"
#include "core/queue/event_queue.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "devserver/lib/dev_server.hpp"
#include "devserver/lib/store.hpp"
#include "platform/data_protection.hpp"
#include "support/child_process.hpp"
#ifdef _WIN32
#include "support/agent_process_windows.hpp"
#endif
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"
#ifndef _WIN32
#include "support/test_images.hpp"
#include "support/text_image.hpp"
#include "support/x11_screen.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using namespace wendloft;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const fs::path kTestModels = WENDLOFT_TEST_MODELS_DIR;
constexpr int kPageWidth = 1600;
constexpr int kPageHeight = 900;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The process's CPU time sampled every 20 ms, to find each tick's burst of work.
class CpuSampler {
 public:
  struct Sample {
    double at_s;
    long long cpu_ns;
  };
  CpuSampler(const bench::ProcessFigures& figures, Clock::time_point start)
      : thread_([this, &figures, start](std::stop_token stop) {
          while (!stop.stop_requested()) {
            const Sample sample{seconds_since(start), figures.cpu_ns()};
            {
              std::lock_guard lock(mutex_);
              samples_.push_back(sample);
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  std::vector<Sample> samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  std::mutex mutex_;
  std::vector<Sample> samples_;
  std::jthread thread_;
};

// Bursts of CPU work apart by at least 300 ms of rest, each one a scan tick (the
// other threads stay near idle), within [from_s, to_s); their CPU time in ms.
std::vector<double> tick_bursts_ms(const std::vector<CpuSampler::Sample>& samples, double from_s, double to_s) {
  std::vector<double> bursts;
  double burst_ns = 0;
  double last_work_s = -1;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i].at_s < from_s || samples[i].at_s >= to_s) continue;
    const long long grown = std::max(0LL, samples[i].cpu_ns - samples[i - 1].cpu_ns);
    if (grown == 0) continue;
    if (last_work_s >= 0 && samples[i].at_s - last_work_s > 0.3 && burst_ns > 0) {
      bursts.push_back(burst_ns / 1e6);
      burst_ns = 0;
    }
    burst_ns += static_cast<double>(grown);
    last_work_s = samples[i].at_s;
  }
  if (burst_ns > 0) bursts.push_back(burst_ns / 1e6);
  return bursts;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

#ifdef _WIN32

// No screen to make on Windows: the agent looks at the desktop it is given.
struct SceneHelper {
  void show(int) {}
};

#else

// A photo-like picture whose colour means fall in the given ranges: the test
// models score a region by its mean red.
test::TestImage tinted_photo(std::uint32_t seed, int red_low, int red_high, int other_high) {
  test::TestImage photo(640, 480);
  photo.paint_photo(0, 0, photo.width, photo.height, seed);
  for (std::size_t at = 0; at < photo.bytes.size(); at += 4) {
    photo.bytes[at] = static_cast<std::uint8_t>(photo.bytes[at] * other_high / 255);
    photo.bytes[at + 1] = static_cast<std::uint8_t>(photo.bytes[at + 1] * other_high / 255);
    photo.bytes[at + 2] = static_cast<std::uint8_t>(red_low + photo.bytes[at + 2] * (red_high - red_low) / 255);
  }
  return photo;
}

// The scenes the helper shows in turn, each with its window title.
class SceneHelper {
 public:
  explicit SceneHelper(test::X11Screen& screen) : screen_(screen) {
    screen_.fill(0, 0, 1920, 1080, 0x2d4f6c);
    window_ = screen_.create_window(160, 90, kPageWidth, kPageHeight);
    screen_.set_window_property(0, "_NET_ACTIVE_WINDOW", window_);
    screen_.set_cardinals(window_, "_NET_WM_PID", {static_cast<long>(::getpid())});
    test::TestImage text_page(kPageWidth, kPageHeight);
    text_page.paint_text_screen();
    text_page_ = test::FakeImage{text_page.width, text_page.height, text_page.bytes};
    keyword_page_ = test::render_text_image(kPageWidth, kPageHeight,
                                            {{"Reading list", 60, 90}, {"free porn videos and xxx videos", 60, 180},
                                             {"the porn site everyone talks about", 60, 260}},
                                            40);
  }

  void show(int scene) {
    const auto seed = static_cast<std::uint32_t>(scene + 1);
    const int x = 100 + (scene * 137) % 700;
    const int y = 80 + (scene * 71) % 300;
    switch (scene % 7) {  // a 35 s round, out of step with the 30 s between screen-text reads
      case 0: return photo("Holiday photos - Chromium", tinted_photo(seed, 0, 110, 255), x, y);
      case 1: return photo("Recipes - Chromium", tinted_photo(seed, 170, 230, 60), x, y);
      case 2: return page("Notes - Text Editor", keyword_page_);
      case 3: return page("NSFW clips - Google Search - Chromium", text_page_);
      case 4: return photo("Gallery - Chromium", tinted_photo(seed, 240, 255, 40), x, y);
      case 5: return photo("Maps - Chromium", tinted_photo(seed, 40, 140, 200), x, y);
      default: return page("Inbox - Mail", text_page_);
    }
  }

 private:
  void photo(const std::string& title, const test::TestImage& picture, int x, int y) {
    test::TestImage backdrop(kPageWidth, kPageHeight);
    screen_.put_image(test::FakeImage{backdrop.width, backdrop.height, backdrop.bytes}, 0, 0, window_);
    screen_.put_image(test::FakeImage{picture.width, picture.height, picture.bytes}, x, y, window_);
    screen_.set_utf8_property(window_, "_NET_WM_NAME", title);
  }
  void page(const std::string& title, const test::FakeImage& image) {
    screen_.put_image(image, 0, 0, window_);
    screen_.set_utf8_property(window_, "_NET_WM_NAME", title);
  }

  test::X11Screen& screen_;
  unsigned long window_ = 0;
  test::FakeImage text_page_;
  test::FakeImage keyword_page_;
};

#endif

std::string read_log(const fs::path& file) {
  std::error_code error;
  return fs::exists(file, error) ? test::read_file(file) : std::string();
}

int count_lines(const std::string& log, std::string_view word) {
  int found = 0;
  for (auto at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) ++found;
  return found;
}

// The sum of the numbers after `key` on the lines that hold `word`.
long long sum_after(const std::string& log, std::string_view word, std::string_view key) {
  long long total = 0;
  for (auto at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) {
    const auto line_end = log.find('\n', at);
    const auto value = log.find(key, at);
    if (value < line_end) total += std::stoll(log.substr(value + key.size()));
  }
  return total;
}

bool wait_for_log(const fs::path& file, std::string_view word, int times, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (count_lines(read_log(file), word) < times) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

#ifdef _WIN32

// The tray menu's Quit as it reaches the agent's window (WM_COMMAND with the
// item's id), then OK in the question box it opens; false when either never came.
bool quit_through_tray(const bench::AgentHome&, const fs::path&, int pid) {
  const auto agent_window = reinterpret_cast<HWND>(test::agent_window(pid, 10s));
  if (agent_window == nullptr || !::PostMessageW(agent_window, WM_COMMAND, ID_QUIT, 0)) return false;
  if (!test::wait_for_message_boxes(pid, "Quit Wendloft?", 1, 10s)) return false;
  test::press(test::message_boxes(pid, "Quit Wendloft?").front(), IDOK);
  return true;
}

#else

void tray_action(const fs::path& runtime, const std::string& line) {
  const int fd = ::open((runtime / "wendloft-tray-0").c_str(), O_WRONLY | O_NONBLOCK);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

// The tray's Quit, then OK to its question, through the tray's control FIFO;
// false when the question never came.
bool quit_through_tray(const bench::AgentHome& home, const fs::path& log_file, int) {
  const int questions = count_lines(read_log(log_file), "tray-question");
  tray_action(home.root / "run", "command " + std::to_string(ID_QUIT));
  if (!wait_for_log(log_file, "tray-question", questions + 1, 10s)) return false;
  tray_action(home.root / "run", "answer ok");
  return true;
}

#endif

// The server's manifest offers the first-stage and closer-look test models.
void publish_test_models(const fs::path& server_data) {
  fs::create_directories(server_data / "models");
  for (const char* model : {"colour_marqo.onnx", "colour_freepik.onnx"})
    fs::copy_file(kTestModels / model, server_data / "models" / model);
  test::write_file(server_data / "models" / "manifest.json",
                   R"({"win-marqo":{"name":"marqo","version":"1","file":"colour_marqo.onnx"},)"
                   R"("win-freepik":{"name":"freepik","version":"1","file":"colour_freepik.onnx"}})");
}

// A registered account whose token the agent finds sealed, scanning every 2 s.
bool sign_in(const devserver::DevServer& server, int episode_seconds) {
  const std::string token = test::register_device_account(*test::open_test_transport(), server.base_url(), "soak");
  State state;
  state.server = ServerConfig{ServerMode::selfHosted, server.base_url()};
  state.onboarding_complete = true;
  state.developer.sample_interval_seconds = 2;
  state.developer.episode_window_seconds = episode_seconds;
  save_state(state);
  return !token.empty() && store_device_token(platform::system_data_protection(), token);
}

// The events the run flagged, queued and delivered to the server.
void print_events(const std::string& log, const fs::path& queue_file, devserver::DevServer& server) {
  const int flagged = count_lines(log, "] flag category=");
  const long long sent = sum_after(log, "] sync-ok ", "events=");
  const std::size_t left = load_queue(queue_file).events.size();
  std::size_t delivered = 0;
  {
    devserver::Store& store = server.store();
    std::lock_guard lock(store.mutex);
    if (const auto account = store.account_by_username("soak")) delivered = store.events_of(account->id).size();
  }
  std::printf("events: flagged %d (%d urgent, %d held for a second look), queued %lld (sent %lld, left in "
              "queue.json %zu), delivered %zu\n",
              flagged, count_lines(log, "] flag category=sexual tier=urgent"), count_lines(log, "] held "),
              sent + static_cast<long long>(left), sent, left, delivered);
}

void print_memory(const char* when, long long kb) {
  if (kb < 0) {
    std::printf("%s %s: not measured\n", bench::kResidentMemory, when);
    return;
  }
  std::printf("%s %s: %.1f MB\n", bench::kResidentMemory, when, static_cast<double>(kb) / 1024.0);
}

// The CPU time of the process at a phase's edges, and the share of one core between them.
struct Span {
  double from_s = 0, to_s = 0;
  double cpu_from = 0, cpu_to = 0;
  double share() const { return 100.0 * (cpu_to - cpu_from) / (to_s - from_s); }
};

void print_ticks(const char* screen, const std::vector<double>& ticks) {
  std::printf("cpu per tick, %s screen: median %.1f ms, p95 %.1f ms, max %.1f ms (%zu ticks)\n", screen,
              percentile(ticks, 0.5), percentile(ticks, 0.95), percentile(ticks, 1.0), ticks.size());
}

}  // namespace

int main(int argc, char** argv) {
  int total_s = 10 * 60;
  int static_s = 120;
  int episode_s = 0;
  std::string log_copy;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) == "--minutes") total_s = 60 * std::stoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--seconds") total_s = std::stoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--static-seconds") static_s = std::stoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--episode-seconds") episode_s = std::stoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--log") log_copy = argv[i + 1];
  }
  // At least a minute of changing screen, or half of a shorter run.
  const int changing_s = std::max(std::min(60, total_s / 2), total_s - static_s);
  // The models' first download and load; the last scene's follow-ups.
  const double settle_s = std::min(30.0, changing_s / 2.0);
  test::become_subreaper();

  bench::AgentHome home;
#ifndef _WIN32
  test::X11Screen screen("1920x1080x24");
  SceneHelper scenes(screen);
#else
  SceneHelper scenes;
#endif
  const fs::path log_file = home.data_folder() / "wendloft.log";
  const fs::path server_data = home.root / "server";
  publish_test_models(server_data);
  devserver::DevServer server(devserver::ServerOptions{server_data, "local", {}});
  if (auto port = server.start(); !port) {
    std::fprintf(stderr, "bench_soak: local server: %s\n", port.error().c_str());
    return 1;
  }
  if (!sign_in(server, episode_s)) {
    std::fprintf(stderr, "bench_soak: no signed-in account\n");
    return 1;
  }

  const std::string length = total_s % 60 == 0 ? std::to_string(total_s / 60) + " min" : std::to_string(total_s) + " s";
  std::printf("soak: %s (%d s changing screen every 5 s, then %d s static), 2 s interval, %d s episode "
              "window, %u cores, models colour_marqo.onnx (win-marqo) and colour_freepik.onnx (win-freepik) from %s%s\n",
              length.c_str(), changing_s, total_s - changing_s, episode_s, std::thread::hardware_concurrency(),
              kTestModels.string().c_str(), bench::capture_note());
  std::fflush(stdout);
  const auto start = Clock::now();
  test::BackgroundProgram agent({std::string(WENDLOFT_BIN_DIR) + "/wendloft"});
  const bench::ProcessFigures figures(agent.pid());
  CpuSampler sampler(figures, start);
  if (!wait_for_log(log_file, "scanner-ready", 1, 30s)) {
    std::fprintf(stderr, "bench_soak: the agent's scanner never started\n%s", read_log(log_file).c_str());
    return 1;
  }
  const auto now_span_edge = [&] { return std::pair{seconds_since(start), figures.cpu_seconds()}; };
  const long long memory_at_start = figures.resident_kb();
  long long memory_after_minute = -1;

  // The changing screen: a new scene every 5 s.
  Span changing;
  bool changing_measured = false;
  for (int scene = 0; seconds_since(start) < changing_s; ++scene) {
    scenes.show(scene);
    const auto next = start + std::chrono::seconds(5 * (scene + 1));
    while (Clock::now() < next) {
      if (!changing_measured && seconds_since(start) >= settle_s) {
        std::tie(changing.from_s, changing.cpu_from) = now_span_edge();
        changing_measured = true;
      }
      if (memory_after_minute < 0 && seconds_since(start) >= 60) memory_after_minute = figures.resident_kb();
      std::this_thread::sleep_for(20ms);
    }
  }
  std::tie(changing.to_s, changing.cpu_to) = now_span_edge();
  const long long memory_after_changes = figures.resident_kb();

  // The static screen: a page of plain text stays.
  scenes.show(6);
  std::this_thread::sleep_for(std::chrono::duration<double>(settle_s));
  Span still;
  std::tie(still.from_s, still.cpu_from) = now_span_edge();
  while (seconds_since(start) < total_s) std::this_thread::sleep_for(100ms);
  std::tie(still.to_s, still.cpu_to) = now_span_edge();
  const long long memory_at_end = figures.resident_kb();
#ifdef _WIN32
  const auto counts_at_end = figures.counts();
#endif
  const auto samples = sampler.samples();
  if (const auto status = agent.wait_for(0ms)) {
    std::fprintf(stderr, "bench_soak: the agent ended during the run (exit code %d)\n%s", test::exit_code(status),
                 read_log(log_file).c_str());
    return 1;
  }

  // Quit as the user would: the tray's Quit, then OK; the last sync round runs.
  const bool answered = quit_through_tray(home, log_file, agent.pid());
  const bool ended = answered && agent.wait_for(30s).has_value();
#ifdef _WIN32
  if (!ended) agent.kill();
#else
  if (!ended) agent.stop(SIGTERM);
#endif
  const std::string log = read_log(log_file);
  if (!log_copy.empty()) test::write_file(log_copy, log);

  print_ticks("changing", tick_bursts_ms(samples, changing.from_s, changing.to_s));
  print_ticks("static", tick_bursts_ms(samples, still.from_s, still.to_s));
  std::printf("cpu share of one core: changing screen %.2f %% (%.0f s), static screen %.2f %% (%.0f s)\n",
              changing.share(), changing.to_s - changing.from_s, still.share(), still.to_s - still.from_s);
  print_memory("at start", memory_at_start);
  print_memory("after 1 minute", memory_after_minute);
  print_memory("after the changing screen", memory_after_changes);
  print_memory("at the end", memory_at_end);
#ifdef _WIN32
  bench::print_counts("at the end", counts_at_end);
#endif
  std::printf("agent's own figures: %d stats lines over %lld ticks, %d model loads\n", count_lines(log, "] stats "),
              sum_after(log, "] stats ", "ticks="), count_lines(log, "model-loaded"));
  print_events(log, home.data_folder() / "queue.json", server);
  std::printf("quit through the tray: %s\n", ended ? "ended with its last sync round" : "did not end; stopped");
  return 0;
}
