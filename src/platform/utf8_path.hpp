#pragma once
// Paths to and from the UTF-8 text the product keeps them in. A path made from a
// std::string is read in the ANSI code page on Windows (and its string() written
// in it), which mangles a folder under a non-ASCII user name: every text that
// becomes a path, and every path that becomes text, goes through these.
#include <filesystem>
#include <string>
#include <string_view>

namespace wendloft::platform {

// The path that the UTF-8 text names; bytes that are not UTF-8 become U+FFFD.
std::filesystem::path path_from_utf8(std::string_view utf8);

// The path as UTF-8 text; units that name no character become U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace wendloft::platform
