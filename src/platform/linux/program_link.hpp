#pragma once
// The running program's folder, read from a link to its executable.
#include <filesystem>

namespace wendloft::platform::linux_backend {

// The folder of the file that `link` points to; empty when the link cannot be
// read, so callers fall back to the system's library search and never to the
// working folder.
std::filesystem::path folder_of_program_link(const std::filesystem::path& link);

}  // namespace wendloft::platform::linux_backend
