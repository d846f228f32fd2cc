#pragma once
// Reading a whole small file (state, queue, token) in one go.
#include <expected>
#include <filesystem>
#include <string>

namespace wendloft {

enum class FileReadError { missing, unreadable };

// The file's bytes; `missing` when nothing stands at the path, `unreadable` for
// anything else that keeps the bytes from being read (a folder, an I/O error).
std::expected<std::string, FileReadError> read_whole_file(const std::filesystem::path& path);

}  // namespace wendloft
