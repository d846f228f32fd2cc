#pragma once
// Images of text for screen-text tests, drawn by ImageMagick in DejaVu Sans.
#include <string>
#include <vector>

#include "support/fake_display_capture.hpp"

namespace wendloft::test {

struct TextPlacement {
  std::string text;
  int x;         // left of the text
  int baseline;  // its baseline
};

// Black text of `pointsize` on white, as tightly packed B, G, R, A pixels.
FakeImage render_text_image(int width, int height, const std::vector<TextPlacement>& lines, int pointsize);

}  // namespace wendloft::test
