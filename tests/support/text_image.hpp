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
  std::string fill = "black";  // an ImageMagick colour ("#d4d4d4", "crimson")
};

// Text of `pointsize` on `background`, as tightly packed B, G, R, A pixels.
FakeImage render_text_image(int width, int height, const std::vector<TextPlacement>& lines, int pointsize,
                            const std::string& background = "white");

}  // namespace wendloft::test
