// wendloft-test-installer: an installer stand-in for the update tests. It writes
// its own path and arguments, one a line, to the file $WENDLOFT_TEST_INSTALLER_RECORD
// names (whole: a sibling first, then renamed over it) and ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> record_path() {
  const auto value = wendloft::platform::environment_variable("WENDLOFT_TEST_INSTALLER_RECORD");
  if (!value || value->empty()) return std::nullopt;
  return wendloft::platform::path_from_utf8(*value);
}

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
    for (const std::string& argument : wendloft::platform::program_arguments(argc, argv)) out << argument << '\n';
    if (!out.flush()) return 1;
  }
  std::error_code error;
  fs::rename(part, *record, error);
  return error ? 1 : 0;
}
