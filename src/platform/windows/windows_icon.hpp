#pragma once
// An icon made from R, G, B, A pixels (non-premultiplied, rows top to bottom),
// as the program draws its own icon at any size.
#include <windows.h>

#include <cstdint>
#include <span>

namespace wendloft::platform::win32 {

// A size × size icon; null when the pixels do not fill it or the system
// cannot make it. The caller destroys it (DestroyIcon).
HICON icon_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t size);

}  // namespace wendloft::platform::win32
