#pragma once
// One line of screen text.
#include <string>

namespace wendloft {

// text in lower case (UTF-8); x and y are the left and top of the line's first
// word in pixels of the image read, both 0 when there is no word or its
// rectangle cannot be read.
struct OcrLine {
  std::string text;
  float x = 0;
  float y = 0;
  friend bool operator==(const OcrLine&, const OcrLine&) = default;
};

}  // namespace wendloft
