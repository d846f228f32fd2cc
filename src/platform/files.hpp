#pragma once
// Durable file writes.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace wendloft::platform {

// Writes `bytes` whole to `temporary` (a sibling of `target`), flushes it to the
// disk and renames it over `target`. On failure the target is left as it was,
// the temporary is removed, and the system's error text is returned.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       const std::filesystem::path& temporary,
                                                       std::string_view bytes);

}  // namespace wendloft::platform
