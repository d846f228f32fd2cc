#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/registry/machine_registry.hpp"
#include "platform/registry.hpp"
#include "platform/user_registry.hpp"

namespace wendloft::platform {
namespace {

constexpr wchar_t kMachineKey[] = L"SOFTWARE\\WendloftRegistryTest";
constexpr std::string_view kMachineKeyText = "SOFTWARE\\WendloftRegistryTest";

// Values of our own under HKEY_LOCAL_MACHINE (64-bit view), gone afterwards.
class MachineRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set(L"Text", REG_SZ, L"caf\u00e9", 10);
    const DWORD number = 4460;
    set(L"Number", REG_DWORD, &number, sizeof number);
    const std::wstring long_text(300, L'x');
    set(L"Long", REG_SZ, long_text.c_str(), static_cast<DWORD>((long_text.size() + 1) * 2));
  }
  void TearDown() override { ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY, 0); }

  static void set(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  std::expected<std::size_t, RegistryError> read(std::string_view key, std::string_view name, RegistryType type) {
    return system_registry().read_machine_value(key, name, type, buffer);
  }

  std::array<std::byte, 512> buffer{};
};

TEST_F(MachineRegistryTest, StringsAndNumbersReadWithTheirSizes) {
  ASSERT_EQ(read(kMachineKeyText, "Text", RegistryType::string), 10u);  // four units and the terminator
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(buffer.data())), L"caf\u00e9");
  ASSERT_EQ(read(kMachineKeyText, "Number", RegistryType::dword), 4u);
  DWORD number = 0;
  std::memcpy(&number, buffer.data(), sizeof number);
  EXPECT_EQ(number, 4460u);
  EXPECT_EQ(read_hklm_string(system_registry(), kMachineKeyText, "Text"), "caf\xc3\xa9");
}

TEST_F(MachineRegistryTest, FailuresAreTranslatedByKind) {
  struct Case {
    const char* name;
    std::string_view key, value;
    RegistryType type;
    RegistryError error;
  };
  const Case cases[] = {
      {"missing key", "SOFTWARE\\WendloftNoSuchKey", "Text", RegistryType::string, RegistryError::not_found},
      {"missing value", kMachineKeyText, "Absent", RegistryType::string, RegistryError::not_found},
      {"number read as text", kMachineKeyText, "Number", RegistryType::string, RegistryError::wrong_type},
      {"text read as number", kMachineKeyText, "Text", RegistryType::dword, RegistryError::wrong_type},
      {"longer than the buffer", kMachineKeyText, "Long", RegistryType::string, RegistryError::more_data},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.key, c.value, c.type), std::unexpected(c.error)) << c.name;
}

// Wine fills in the values a Windows installation has.
TEST_F(MachineRegistryTest, TheSystemsOwnValuesGiveAMachineGuidAndAVersionLabel) {
  const auto guid = read_hklm_string(system_registry(), "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->size(), 36u);
  const std::string label = windows_version_label(system_registry());
  EXPECT_TRUE(label.starts_with("Windows 1")) << label;
  EXPECT_EQ(label.find("(0."), std::string::npos) << label;  // a build number was read
}

constexpr wchar_t kUserKey[] = L"Software\\WendloftRegistryTest";

std::optional<std::wstring> user_string(const wchar_t* key, const wchar_t* name) {
  wchar_t text[256] = {};
  DWORD size = sizeof text;
  if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

class UserRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"WendloftTest");
  }
};

TEST_F(UserRegistryTest, TheRunValueIsWrittenAndDeleted) {
  constexpr std::string_view run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  ASSERT_TRUE(user_registry().write_string(run, "WendloftTest", "\"C:\\Program Files\\Wendloft\\wendloft.exe\""));
  EXPECT_EQ(user_string(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"WendloftTest"),
            L"\"C:\\Program Files\\Wendloft\\wendloft.exe\"");
  ASSERT_TRUE(user_registry().delete_value(run, "WendloftTest"));
  EXPECT_FALSE(user_string(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"WendloftTest"));
  EXPECT_EQ(user_registry().delete_value(run, "WendloftTest"), std::unexpected(RegistryError::not_found));
}

TEST_F(UserRegistryTest, KeysAreMadeAsNeededAndDeletedWithEverythingBelow) {
  const std::string key = "Software\\WendloftRegistryTest";
  ASSERT_TRUE(user_registry().write_string(key, std::nullopt, "URL:Wendloft"));
  ASSERT_TRUE(user_registry().write_string(key, "URL Protocol", ""));
  ASSERT_TRUE(user_registry().write_string(key + "\\shell\\open\\command", std::nullopt, "\"C:\\w.exe\" \"%1\""));
  EXPECT_EQ(user_string(kUserKey, nullptr), L"URL:Wendloft");
  EXPECT_EQ(user_string(kUserKey, L"URL Protocol"), L"");
  EXPECT_EQ(user_string(L"Software\\WENDLOFTREGISTRYTEST\\shell\\open\\command", nullptr), L"\"C:\\w.exe\" \"%1\"");

  ASSERT_TRUE(user_registry().delete_key(key));
  EXPECT_FALSE(user_string(kUserKey, nullptr));
  EXPECT_EQ(user_registry().delete_key(key), std::unexpected(RegistryError::not_found));
  EXPECT_EQ(user_registry().delete_key(""), std::unexpected(RegistryError::failed));
}

}  // namespace
}  // namespace wendloft::platform
