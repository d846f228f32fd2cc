#include <gtest/gtest.h>

#include "core/files/data_folder.hpp"
#include "core/token/device_token.hpp"
#include "platform/data_protection.hpp"
#include "platform/utf8_path.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

// The device token through the real data protection and files, in a data
// folder under a user name that is not ASCII.
class WindowsTokenSealingTest : public ::testing::Test {
 protected:
  fs::path data() const { return base_ / "Wendloft"; }

 private:
  test::TempFolder temp_;
  fs::path base_ = temp_.path() / u8"Zo\u00eb \u6771\u4eac" / "AppData" / "Local";
  test::ScopedEnv local_app_data_{"LOCALAPPDATA", platform::path_to_utf8(base_)};
};

TEST_F(WindowsTokenSealingTest, ATokenIsSealedIntoTheDataFolderAndReadBack) {
  fs::create_directories(data().parent_path());
  ASSERT_EQ(data_folder(), data());
  ASSERT_TRUE(store_device_token(platform::system_data_protection(), "token-\xc3\xa9-0123456789"));
  const std::string sealed = test::read_file(data() / "token.bin");
  EXPECT_EQ(sealed.find("token-"), std::string::npos);
  EXPECT_FALSE(fs::exists(data() / "token.tmp"));
  EXPECT_EQ(read_device_token(platform::system_data_protection()), "token-\xc3\xa9-0123456789");

  ASSERT_TRUE(store_device_token(platform::system_data_protection(), "second"));
  EXPECT_EQ(read_device_token(platform::system_data_protection()), "second");
}

TEST_F(WindowsTokenSealingTest, ADamagedFileReadsAsNoTokenAndDeletingTwiceFailsTheSecondTime) {
  fs::create_directories(data().parent_path());
  ASSERT_TRUE(store_device_token(platform::system_data_protection(), "token"));
  std::string sealed = test::read_file(data() / "token.bin");
  sealed[sealed.size() - 1] = static_cast<char>(sealed.back() ^ 0x10);
  test::write_file(data() / "token.bin", sealed);
  EXPECT_EQ(read_device_token(platform::system_data_protection()), std::nullopt);

  EXPECT_TRUE(store_device_token(platform::system_data_protection(), std::nullopt));
  EXPECT_FALSE(fs::exists(data() / "token.bin"));
  EXPECT_FALSE(store_device_token(platform::system_data_protection(), std::nullopt));
}

}  // namespace
}  // namespace wendloft
