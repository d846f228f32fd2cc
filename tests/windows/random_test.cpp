#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/windows/windows_random.hpp"

namespace wendloft::platform {
namespace {

using win32::open_random_source;

// A library that offers chosen symbols and remembers that it was unloaded.
class ScriptedLibrary final : public DynamicLibrary {
 public:
  explicit ScriptedLibrary(std::map<std::string, void*> symbols) : symbols_(std::move(symbols)) {}
  void* symbol(const char* name) const override {
    const auto found = symbols_.find(name);
    return found == symbols_.end() ? nullptr : found->second;
  }

 private:
  std::map<std::string, void*> symbols_;
};

class ScriptedLoader final : public LibraryLoader {
 public:
  std::map<std::string, void*> symbols;
  bool refuse = false;
  std::vector<std::filesystem::path> asked;
  std::expected<std::unique_ptr<DynamicLibrary>, std::string> open(const std::filesystem::path& path) override {
    asked.push_back(path);
    if (refuse) return std::unexpected(std::string("LoadLibraryExW: The specified module could not be found."));
    return std::make_unique<ScriptedLibrary>(symbols);
  }
};

BOOL WINAPI fill_with_sevens(PBYTE data, SIZE_T size) {
  std::fill_n(data, size, 7);
  return TRUE;
}
BOOL WINAPI refuse_to_fill(PBYTE, SIZE_T) { return FALSE; }

// Sixty-four bytes of a real generator are never all alike.
bool looks_random(const std::array<std::uint8_t, 64>& bytes) {
  return std::ranges::count(bytes, bytes[0]) < static_cast<long>(bytes.size());
}

TEST(WindowsRandom, ProcessPrngIsTakenFromBcryptprimitivesWhenItIsThere) {
  ScriptedLoader loader;
  loader.symbols["ProcessPrng"] = reinterpret_cast<void*>(&fill_with_sevens);
  auto source = open_random_source(loader);
  EXPECT_EQ(source->generator(), "ProcessPrng");
  ASSERT_EQ(loader.asked, std::vector<std::filesystem::path>{"bcryptprimitives.dll"});  // a system library, by name
  std::array<std::uint8_t, 5> out{};
  ASSERT_TRUE(source->fill(out));
  EXPECT_EQ(out, (std::array<std::uint8_t, 5>{7, 7, 7, 7, 7}));

  loader.symbols["ProcessPrng"] = reinterpret_cast<void*>(&refuse_to_fill);
  EXPECT_FALSE(open_random_source(loader)->fill(out));
}

TEST(WindowsRandom, WithoutProcessPrngBCryptGenRandomFillsTheBytes) {
  struct Case {
    const char* name;
    bool refuse;
  };
  for (const Case c : {Case{"no library", true}, Case{"library without the function", false}}) {
    ScriptedLoader loader;
    loader.refuse = c.refuse;
    auto source = open_random_source(loader);
    EXPECT_EQ(source->generator(), "BCryptGenRandom") << c.name;
    std::array<std::uint8_t, 64> out{};
    ASSERT_TRUE(source->fill(out)) << c.name;
    EXPECT_TRUE(looks_random(out)) << c.name;
  }
}

// Wine has no bcryptprimitives.dll; Windows 10 and later have it.
TEST(WindowsRandom, TheSystemSourceUsesWhatThisSystemOffers) {
  const bool has_process_prng = [] {
    HMODULE module = ::LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module != nullptr && ::GetProcAddress(module, "ProcessPrng") != nullptr;
  }();
  auto source = open_random_source(library_loader());
  EXPECT_EQ(source->generator(), has_process_prng ? "ProcessPrng" : "BCryptGenRandom");
  std::array<std::uint8_t, 64> first{}, second{};
  ASSERT_TRUE(system_random().fill(first));
  ASSERT_TRUE(system_random().fill(second));
  EXPECT_TRUE(looks_random(first));
  EXPECT_NE(first, second);
  EXPECT_TRUE(system_random().fill({}));
}

}  // namespace
}  // namespace wendloft::platform
