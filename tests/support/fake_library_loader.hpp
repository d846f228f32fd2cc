#pragma once
// A library loader that refuses chosen paths, maps others to real files and
// records every attempt; what it lets through is loaded for real.
#include <map>
#include <set>
#include <vector>

#include "platform/dynamic_library.hpp"

namespace wendloft::test {

class FakeLibraryLoader final : public platform::LibraryLoader {
 public:
  std::set<std::filesystem::path> refused;
  std::map<std::filesystem::path, std::filesystem::path> redirects;
  std::vector<std::filesystem::path> attempts;

  std::expected<std::unique_ptr<platform::DynamicLibrary>, std::string> open(
      const std::filesystem::path& path) override;
};

}  // namespace wendloft::test
