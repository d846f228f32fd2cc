#pragma once
// How the Windows loader is asked for a library: a path with a folder loads that
// file (made absolute) with its own folder searched for what it needs; a bare
// name searches the program's folder and System32, never the working folder
// or PATH.
#include <windows.h>

#include <filesystem>

namespace wendloft::platform::win32 {

struct LoadRequest {
  std::filesystem::path path;
  DWORD flags = 0;
};

LoadRequest load_request(const std::filesystem::path& path);

}  // namespace wendloft::platform::win32
