#pragma once
// The program's icon, drawn in code at any size from one colour: a filled disc
// with eight short rays around it, antialiased by 4 × 4 subsampling.
#include <cstdint>
#include <vector>

namespace wendloft {

// Colours as 0xBBGGRR: the low byte is red.
inline constexpr std::uint32_t ICON_AMBER = 0x3DA3E8;  // #E8A33D, the page's accent
inline constexpr std::uint32_t ICON_GREY = 0x8A949A;   // #9A948A
inline constexpr std::uint32_t ICON_CORAL = 0x3E5AC2;  // #C25A3E

// size × size pixels, row-major, four bytes each: R, G, B, A. Size 0 gives no pixels.
std::vector<std::uint8_t> draw_app_icon(std::uint32_t size, std::uint32_t colour);

}  // namespace wendloft
