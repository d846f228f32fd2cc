// wendloft-test-installer: an installer stand-in for the update tests. It writes
// its own path and arguments, one a line, to the file $WENDLOFT_TEST_INSTALLER_RECORD
// names (whole: a sibling first, then renamed over it) and ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
std::string utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}

// The arguments as given, not as the ANSI code page reads them.
std::vector<std::string> arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(utf8(wide[i]));
  ::LocalFree(wide);
  return out;
}

std::optional<fs::path> record_path() {
  const wchar_t* value = ::_wgetenv(L"WENDLOFT_TEST_INSTALLER_RECORD");
  if (value == nullptr || *value == L'\0') return std::nullopt;
  return fs::path(value);
}
#else
std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<fs::path> record_path() {
  const char* value = std::getenv("WENDLOFT_TEST_INSTALLER_RECORD");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const auto record = record_path();
  if (!record) {
    std::fputs("wendloft-test-installer: WENDLOFT_TEST_INSTALLER_RECORD names no file\n", stderr);
    return 2;
  }
  fs::path part = *record;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    for (const std::string& argument : arguments(argc, argv)) out << argument << '\n';
    if (!out.flush()) return 1;
  }
  std::error_code error;
  fs::rename(part, *record, error);
  return error ? 1 : 0;
}
