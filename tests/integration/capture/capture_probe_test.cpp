#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "support/child_process.hpp"
#include "support/temp_folder.hpp"
#include "support/x11_screen.hpp"

namespace wendloft {
namespace {

struct Png {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgra;
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const {
    std::uint32_t value = 0;
    std::memcpy(&value, &bgra[(std::size_t{y} * width + x) * 4], 4);
    return value;
  }
};

Png read_png(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return png;
  image.format = PNG_FORMAT_BGRA;
  png.bgra.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, png.bgra.data(), 0, nullptr) == 0) return png;
  png.width = image.width;
  png.height = image.height;
  return png;
}

const std::string probe = std::string(WENDLOFT_BIN_DIR) + "/wendloft-capture-probe";

TEST(CaptureProbe, WritesWhatTheScannerSeesOfEveryDisplay) {
  test::X11Screen screen;
  screen.set_monitors({{"LEFT", 0, 0, 1280, 1080}, {"RIGHT", 1280, 0, 640, 480}});
  screen.fill(0, 0, 1280, 1080, 0x2040ff);
  screen.fill(1280, 0, 640, 480, 0xffffff);
  screen.fill(1280 + 320, 240, 320, 240, 0x00ff00);
  test::TempFolder out;

  const test::ProgramRun run = test::run_program({probe, "--out", out.path().string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Xvfb keeps the monitor of its own screen beside the two declared ones.
  EXPECT_NE(run.output.find("capture-ready outputs=3\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("output index=0 desktop=0,0,1280,1080 size=1280x1080 rotation=1 analysis=640x540 level=1\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("output index=1 desktop=1280,0,1920,480 size=640x480 rotation=1 analysis=640x480 level=0\n"),
            std::string::npos)
      << run.output;

  const Png left = read_png(out / "output-0.png");
  ASSERT_EQ(left.width, 640u);
  ASSERT_EQ(left.height, 540u);
  EXPECT_EQ(left.pixel(0, 0), 0xff2040ffu);
  EXPECT_EQ(left.pixel(639, 539), 0xff2040ffu);
  const Png right = read_png(out / "output-1.png");
  ASSERT_EQ(right.width, 640u);
  ASSERT_EQ(right.height, 480u);
  EXPECT_EQ(right.pixel(10, 10), 0xffffffffu);
  EXPECT_EQ(right.pixel(500, 400), 0xff00ff00u);
  EXPECT_NE(test::read_file(out / "Wendloft" / "wendloft.log").find("capture-ready outputs=3"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(out / "output-2.png"));
}

TEST(CaptureProbe, RefusesAWrongCommandLineAndAMissingDisplay) {
  EXPECT_EQ(test::run_program({probe}).exit_code, 2);
  EXPECT_EQ(test::run_program({probe, "--output", "x"}).exit_code, 2);
  test::TempFolder out;
  test::ScopedEnv nowhere("DISPLAY", ":65001");
  const test::ProgramRun run = test::run_program({probe, "--out", out.path().string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "capture-ready outputs=0\n");
}

}  // namespace
}  // namespace wendloft
