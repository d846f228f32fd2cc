#pragma once
// Points the data folder (LOCALAPPDATA) at a fresh temporary folder for one test.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/utf8_path.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() : local_app_data_("LOCALAPPDATA", platform::path_to_utf8(base_.path())) {}

  // The folder the program will use: base/Wendloft.
  std::filesystem::path data() const { return base_.path() / "Wendloft"; }
  const std::filesystem::path& base() const { return base_.path(); }
  std::string log_text() const { return read_file(data() / "wendloft.log"); }

 private:
  TempFolder base_;
  ScopedEnv local_app_data_;
};

// As DataFolderTest, for tests that read what a death test's child wrote. Where
// death tests run the test again in a fresh process (Windows), that child takes
// the parent's folder from the environment instead of making one of its own.
class DeathTestDataFolder : public ::testing::Test {
 protected:
  DeathTestDataFolder() {
    if (auto inherited = environment_value(kVariable)) {
      base_ = platform::path_from_utf8(*inherited);
    } else {
      owned_.emplace();
      base_ = owned_->path();
      handed_on_.emplace(kVariable, platform::path_to_utf8(base_));
    }
    local_app_data_.emplace("LOCALAPPDATA", platform::path_to_utf8(base_));
  }

  std::filesystem::path data() const { return base_ / "Wendloft"; }
  std::string log_text() const { return read_file(data() / "wendloft.log"); }

 private:
  static constexpr const char* kVariable = "WENDLOFT_TEST_DEATH_DATA_FOLDER";
  std::optional<TempFolder> owned_;
  std::filesystem::path base_;
  std::optional<ScopedEnv> handed_on_;
  std::optional<ScopedEnv> local_app_data_;
};

}  // namespace wendloft::test
