#include "support/fake_library_loader.hpp"

namespace wendloft::test {

std::expected<std::unique_ptr<platform::DynamicLibrary>, std::string> FakeLibraryLoader::open(
    const std::filesystem::path& path) {
  attempts.push_back(path);
  if (refused.contains(path)) return std::unexpected(path.string() + ": cannot open shared object file");
  const auto redirect = redirects.find(path);
  return platform::library_loader().open(redirect == redirects.end() ? path : redirect->second);
}

}  // namespace wendloft::test
