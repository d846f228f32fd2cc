#pragma once
// Writes a captured frame as a PNG file.
#include <expected>
#include <filesystem>
#include <string>

#include "core/capture/captured_frame.hpp"

namespace wendloft::probe {

std::expected<void, std::string> write_png(const std::filesystem::path& path, const CapturedFrame& frame);

}  // namespace wendloft::probe
