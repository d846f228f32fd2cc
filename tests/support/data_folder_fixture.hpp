#pragma once
// Points the data folder (LOCALAPPDATA) at a fresh temporary folder for one test.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() : local_app_data_("LOCALAPPDATA", base_.path().string()) {}

  // The folder the program will use: base/Wendloft.
  std::filesystem::path data() const { return base_.path() / "Wendloft"; }
  const std::filesystem::path& base() const { return base_.path(); }
  std::string log_text() const { return read_file(data() / "wendloft.log"); }

 private:
  TempFolder base_;
  ScopedEnv local_app_data_;
};

}  // namespace wendloft::test
