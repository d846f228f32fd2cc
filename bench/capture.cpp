// Display capture on a 1920x1080 screen (Linux: a private Xvfb; Windows: the
// desktop, a picture over it): one acquire plus the analysis read of an unchanged
// and of a changed screen, beside the floor: a bare XShmGetImage of the same
// monitor, on Windows a bare acquire and release of the duplication.
#include <benchmark/benchmark.h>

#include "core/capture/acquire_frame.hpp"
#include "core/capture/frame_reads.hpp"
#include "core/capture/init_capture.hpp"
#include "core/capture/mip_levels.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

#ifdef _WIN32
#include "windows_screen.hpp"
#else
#include "support/x11_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace {

using namespace wendloft;

struct Screen {
  test::TempFolder data;
  test::ScopedEnv local_app_data{"LOCALAPPDATA", data.path().string()};
#ifdef _WIN32
  bench::WindowsScreen drawn;
#else
  test::X11Screen drawn{"1920x1080x24"};
#endif
  std::unique_ptr<platform::DisplaySystem> system = platform::create_display_system();
  CaptureState state;

  Screen() {
    drawn.put_image(test::position_image(1920, 1080), 0, 0);
    init_capture(state, *system, 0);
    acquire_output_frame(state.outputs->front());
  }
  CaptureOutput& output() { return state.outputs->front(); }
};

// Acquire, and read the analysis image when there is a new one (as the scan tick does).
void tick(Screen& screen, benchmark::State& state) {
  CaptureOutput& output = screen.output();
  const FrameStatus status = acquire_output_frame(output);
  if (status == FrameStatus::failed) state.SkipWithError("capture failed");
  if (status == FrameStatus::new_frame) {
    const std::uint32_t level = analysis_level(output.width, output.height, output.mip_levels);
    auto frame = read_frame(*screen.state.outputs, 0, level, true);
    if (!frame) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(frame);
  }
}

void BM_UnchangedScreen(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) tick(screen, state);
}
BENCHMARK(BM_UnchangedScreen)->Unit(benchmark::kMicrosecond);

void BM_ChangedScreen(benchmark::State& state) {
  Screen screen;
  std::uint32_t colour = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++colour;
    screen.drawn.fill(static_cast<int>(colour % 1900), 500, 8, 8, colour * 0x010203u);
    state.ResumeTiming();
    tick(screen, state);
  }
}
BENCHMARK(BM_ChangedScreen)->Unit(benchmark::kMillisecond);

#ifdef _WIN32
void BM_BareAcquireRelease(benchmark::State& state) {
  Screen screen;
  const auto& duplication = screen.output().duplication;
  if (!duplication) {
    state.SkipWithError("no duplication");
    return;
  }
  for (auto _ : state) {
    auto frame = duplication->acquire_next_frame(0);
    if (frame) (void)duplication->release_frame();
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_BareAcquireRelease)->Unit(benchmark::kMillisecond);
#else
void BM_BareShmGetImage(benchmark::State& state) {
  Screen screen;
  Display* display = screen.drawn.display();
  const int number = DefaultScreen(display);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, number), 24, ZPixmap, nullptr, &shm, 1920, 1080);
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * 1080, IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  for (auto _ : state) {
    XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes);
    benchmark::DoNotOptimize(image->data[0]);
  }
  XShmDetach(display, &shm);
  XDestroyImage(image);
  shmdt(shm.shmaddr);
}
BENCHMARK(BM_BareShmGetImage)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
