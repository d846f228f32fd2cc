#pragma once
// Whether a file or folder is its owner's alone on Windows: its access list lets
// the user in and neither Everyone, Authenticated Users nor the Users group.
// (Wine keeps an access list only as the Unix mode it maps to, so the exact
// entries and the protection flag do not survive there; what others may do does.)
#include <gtest/gtest.h>

#include <filesystem>

namespace wendloft::test {

::testing::AssertionResult is_owner_only(const std::filesystem::path& path);

}  // namespace wendloft::test
