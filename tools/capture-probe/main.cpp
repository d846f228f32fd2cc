// wendloft-capture-probe --out DIR
//
// Captures every display once as the scanner does and writes each display's
// analysis image as DIR/output-N.png. Prints the lines the scanner logs about
// its displays; its own log goes to DIR/Wendloft/wendloft.log.
#include <fmt/format.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/capture/acquire_frame.hpp"
#include "core/capture/frame_reads.hpp"
#include "core/capture/init_capture.hpp"
#include "core/capture/mip_levels.hpp"
#include "core/time/unix_time.hpp"
#include "png_file.hpp"

namespace {

int usage() {
  std::fputs("usage: wendloft-capture-probe --out DIR\n", stderr);
  return 2;
}

const char* status_word(wendloft::FrameStatus status) {
  switch (status) {
    case wendloft::FrameStatus::new_frame:
      return "new";
    case wendloft::FrameStatus::no_new_frame:
      return "unchanged";
    case wendloft::FrameStatus::failed:
      break;
  }
  return "failed";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--out") return usage();
  const std::filesystem::path out = argv[2];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "capture-probe: cannot make %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  // The probe is not the agent: its log stays beside its images.
  ::setenv("LOCALAPPDATA", std::filesystem::absolute(out).c_str(), 1);

  wendloft::CaptureState state;
  auto system = wendloft::platform::create_display_system();
  const std::size_t count = wendloft::init_capture(state, *system, wendloft::now_unix_ms());
  std::printf("capture-ready outputs=%zu\n", count);
  if (!state.outputs) {
    std::fputs("capture-probe: capture cannot start (see the log)\n", stderr);
    return 1;
  }
  int failures = 0;
  for (std::size_t index = 0; index < state.outputs->size(); ++index) {
    wendloft::CaptureOutput& output = (*state.outputs)[index];
    const wendloft::FrameStatus status = wendloft::acquire_output_frame(output);
    const auto& d = output.desktop;
    if (status != wendloft::FrameStatus::new_frame) {
      std::printf("output index=%zu desktop=%d,%d,%d,%d frame=%s\n", index, d.left, d.top, d.right, d.bottom,
                  status_word(status));
      ++failures;
      continue;
    }
    const std::uint32_t level = wendloft::analysis_level(output.width, output.height, output.mip_levels);
    auto frame = wendloft::read_frame(*state.outputs, index, level, true);
    if (!frame) {
      std::printf("output index=%zu desktop=%d,%d,%d,%d read-failed %s\n", index, d.left, d.top, d.right, d.bottom,
                  frame.error().message.c_str());
      ++failures;
      continue;
    }
    const std::filesystem::path file = out / fmt::format("output-{}.png", index);
    if (auto written = wendloft::probe::write_png(file, *frame); !written) {
      std::fprintf(stderr, "capture-probe: cannot write %s: %s\n", file.c_str(), written.error().c_str());
      ++failures;
      continue;
    }
    std::printf("output index=%zu desktop=%d,%d,%d,%d size=%ux%u rotation=%u analysis=%ux%u level=%u\n", index,
                d.left, d.top, d.right, d.bottom, output.width, output.height, output.rotation, frame->width,
                frame->height, level);
  }
  return failures == 0 ? 0 : 1;
}
