#pragma once
// The bitmap header GDI takes for 32-bit B, G, R, A pixels, top row first.
#include <windows.h>

namespace wendloft::platform {

inline BITMAPINFO top_down_bgra_bitmap_info(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace wendloft::platform
