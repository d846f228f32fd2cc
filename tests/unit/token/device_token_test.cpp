#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/token/device_token.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_data_protection.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

// Each test has its own data folder and its own user configuration folder.
class DeviceTokenTest : public test::DataFolderTest {
 protected:
  fs::path config() const { return config_.path(); }
  fs::path token_file() const { return data() / "token.bin"; }
  void switch_user(const fs::path& config_folder) {
    other_user_.reset();
    other_user_ = std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", config_folder.string());
  }

  platform::DataProtection& sealing = platform::system_data_protection();

 private:
  test::TempFolder config_;
  test::ScopedEnv xdg_config_{"XDG_CONFIG_HOME", config_.path().string()};
  std::unique_ptr<test::ScopedEnv> other_user_;
};

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST_F(DeviceTokenTest, SealsAndOpensUnderAPerUserKey) {
  const std::string token = "tok_0123456789abcdef-\xC3\xA9";
  ASSERT_TRUE(store_device_token(sealing, token));
  EXPECT_EQ(read_device_token(sealing), token);

  const std::string blob = test::read_file(token_file());
  EXPECT_EQ(blob.find("tok_0123456789"), std::string::npos);
  EXPECT_FALSE(fs::exists(data() / "token.tmp"));

  const fs::path key = config() / "wendloft" / "seal.key";
  EXPECT_EQ(fs::file_size(key), 32u);
  EXPECT_EQ(mode_of(key), 0600u);
  EXPECT_EQ(mode_of(config() / "wendloft"), 0700u);
  // The key stays outside the data folder and is reused, not replaced.
  const std::string key_bytes = test::read_file(key);
  ASSERT_TRUE(store_device_token(sealing, std::string("second")));
  EXPECT_EQ(test::read_file(key), key_bytes);
  EXPECT_EQ(read_device_token(sealing), "second");
}

TEST_F(DeviceTokenTest, AnotherUsersKeyDoesNotOpen) {
  ASSERT_TRUE(store_device_token(sealing, std::string("secret-token")));
  test::TempFolder other_config;
  switch_user(other_config.path());
  EXPECT_EQ(read_device_token(sealing), std::nullopt);
  // The other user's own seal works.
  ASSERT_TRUE(store_device_token(sealing, std::string("theirs")));
  EXPECT_EQ(read_device_token(sealing), "theirs");
}

TEST_F(DeviceTokenTest, OtherEntropyDoesNotOpen) {
  auto blob = sealing.protect("secret-token", TOKEN_ENTROPY);
  ASSERT_TRUE(blob) << blob.error().text;
  EXPECT_EQ(sealing.unprotect(*blob, TOKEN_ENTROPY), "secret-token");
  EXPECT_FALSE(sealing.unprotect(*blob, "another-entropy-text"));
  EXPECT_FALSE(sealing.unprotect(*blob, ""));
}

TEST_F(DeviceTokenTest, DamagedOrForeignFilesReadAsNone) {
  ASSERT_TRUE(store_device_token(sealing, std::string("secret-token")));
  const std::string good = test::read_file(token_file());

  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
  const std::string cases[] = {flipped, good.substr(0, good.size() - 1), good + "x", "", "short"};
  for (const auto& bytes : cases) {
    test::write_file(token_file(), bytes);
    EXPECT_EQ(read_device_token(sealing), std::nullopt) << bytes.size();
  }

  // A sealed plaintext that is not UTF-8.
  test::write_file(token_file(), *sealing.protect("\xFF\xFEtoken", TOKEN_ENTROPY));
  EXPECT_EQ(read_device_token(sealing), std::nullopt);
  // A folder in place of the file.
  fs::remove(token_file());
  fs::create_directory(token_file());
  EXPECT_EQ(read_device_token(sealing), std::nullopt);
}

TEST_F(DeviceTokenTest, DeletingReportsWhetherAFileWasDeleted) {
  EXPECT_FALSE(store_device_token(sealing, std::nullopt));
  EXPECT_EQ(read_device_token(sealing), std::nullopt);
  ASSERT_TRUE(store_device_token(sealing, std::string("t")));
  EXPECT_TRUE(store_device_token(sealing, std::nullopt));
  EXPECT_FALSE(fs::exists(token_file()));
  EXPECT_EQ(read_device_token(sealing), std::nullopt);
}

TEST_F(DeviceTokenTest, FailedSealOrWriteKeepsTheOldFile) {
  test::FakeDataProtection fake;
  ASSERT_TRUE(store_device_token(fake, std::string("old-token")));
  EXPECT_EQ(fake.last_entropy, TOKEN_ENTROPY);
  const std::string old_blob = test::read_file(token_file());

  fake.fail_protect = true;
  EXPECT_FALSE(store_device_token(fake, std::string("new-token")));
  EXPECT_EQ(test::read_file(token_file()), old_blob);

  fake.fail_protect = false;
  fs::create_directory(data() / "token.tmp");
  EXPECT_FALSE(store_device_token(fake, std::string("new-token")));
  EXPECT_EQ(test::read_file(token_file()), old_blob);
  EXPECT_EQ(read_device_token(fake), "old-token");

  fake.fail_unprotect = true;
  EXPECT_EQ(read_device_token(fake), std::nullopt);
}

TEST_F(DeviceTokenTest, AKeyThatOtherUsersCanReachIsRefused) {
  struct Case {
    const char* name;
    const char* path;  // under the configuration folder
    fs::perms mode;
  };
  using fs::perms;
  const Case cases[] = {
      {"key readable by all", "wendloft/seal.key", perms(0644)},
      {"key readable by the group", "wendloft/seal.key", perms(0640)},
      {"key writable by others", "wendloft/seal.key", perms(0602)},
      {"folder readable by all", "wendloft", perms(0755)},
      {"folder writable by the group", "wendloft", perms(0730)},
  };
  ASSERT_TRUE(store_device_token(sealing, std::string("first-token")));
  const std::string blob = test::read_file(token_file());
  const std::string key = test::read_file(config() / "wendloft" / "seal.key");
  for (const Case& c : cases) {
    const fs::path loose = config() / c.path;
    const fs::perms tight = fs::status(loose).permissions();
    fs::permissions(loose, c.mode);
    const std::size_t log_size = log_text().size();
    // The token counts as unreadable, and no new token is sealed under the key.
    EXPECT_EQ(read_device_token(sealing), std::nullopt) << c.name;
    EXPECT_FALSE(store_device_token(sealing, std::string("second-token"))) << c.name;
    EXPECT_EQ(test::read_file(token_file()), blob) << c.name;
    EXPECT_EQ(test::read_file(config() / "wendloft" / "seal.key"), key) << c.name;
    const std::string lines = log_text().substr(log_size);
    EXPECT_NE(lines.find(" token-key-refused reason="), std::string::npos) << c.name << lines;
    EXPECT_NE(lines.find("is open to other users"), std::string::npos) << c.name << lines;
    // With its access fixed, the same key opens the token again.
    fs::permissions(loose, tight);
    EXPECT_EQ(read_device_token(sealing), "first-token") << c.name;
  }
}

TEST_F(DeviceTokenTest, NoPerUserFolderMeansNoSeal) {
  test::ScopedEnv no_config("XDG_CONFIG_HOME", std::nullopt);
  test::ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_FALSE(store_device_token(sealing, std::string("t")));
  EXPECT_FALSE(fs::exists(token_file()));
  EXPECT_FALSE(fs::exists("wendloft"));
}

}  // namespace
}  // namespace wendloft
