// Icons from pixels: a 32-bit top-down colour bitmap in B, G, R, A with its
// alpha, and an all-zero mask (the alpha decides what shows).
#include "platform/windows/windows_icon.hpp"

#include <vector>

namespace wendloft::platform::win32 {

HICON icon_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t size) {
  if (size == 0 || size > 1024 || rgba.size() != std::size_t{size} * size * 4) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(size);
  header.bV5Height = -static_cast<LONG>(size);  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr || bits == nullptr) {
    if (colour != nullptr) DeleteObject(colour);
    return nullptr;
  }
  auto* pixels = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    pixels[i] = rgba[i + 2];
    pixels[i + 1] = rgba[i + 1];
    pixels[i + 2] = rgba[i];
    pixels[i + 3] = rgba[i + 3];
  }
  const std::vector<std::uint8_t> clear_mask(std::size_t{(size + 15) / 16 * 2} * size, 0);  // rows WORD-aligned
  HBITMAP mask = CreateBitmap(static_cast<int>(size), static_cast<int>(size), 1, 1, clear_mask.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

}  // namespace wendloft::platform::win32
