#include "support/text_image.hpp"

#include <stdexcept>

#include "support/child_process.hpp"

namespace wendloft::test {

FakeImage render_text_image(int width, int height, const std::vector<TextPlacement>& lines, int pointsize,
                            const std::string& background) {
  std::vector<std::string> argv = {"convert", "-size", std::to_string(width) + "x" + std::to_string(height),
                                   "xc:" + background, "-font", "DejaVu-Sans", "-pointsize", std::to_string(pointsize)};
  for (const TextPlacement& line : lines) {
    argv.insert(argv.end(), {"-fill", line.fill, "-annotate", "+" + std::to_string(line.x) + "+" + std::to_string(line.baseline),
                             line.text});
  }
  argv.insert(argv.end(), {"-depth", "8", "bgra:-"});
  const ProgramRun run = run_program(argv);
  const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (run.exit_code != 0 || run.output.size() != expected) throw std::runtime_error("convert failed");
  FakeImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  image.bgra.assign(run.output.begin(), run.output.end());
  return image;
}

}  // namespace wendloft::test
