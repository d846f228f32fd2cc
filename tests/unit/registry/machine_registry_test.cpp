#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/registry/machine_registry.hpp"
#include "support/fake_registry.hpp"

namespace wendloft {
namespace {

using platform::RegistryError;

TEST(ReadHklmString, TypedCases) {
  test::FakeRegistry registry;
  registry.set_string("K", "plain", u"abc-123");
  registry.set_string("K", "empty", u"");
  registry.set_string("K", "max", std::u16string(255, u'x'));
  registry.set_string("K", "over", std::u16string(256, u'x'));
  registry.set_string("K", "surrogate", std::u16string{u'a', char16_t(0xD800), u'b'});
  registry.set_string("K", "pair", u"\U0001F600");
  registry.set_dword("K", "number", 7);
  registry.set_error("K", "broken", RegistryError::failed);

  EXPECT_EQ(read_hklm_string(registry, "K", "plain"), "abc-123");
  EXPECT_EQ(read_hklm_string(registry, "K", "empty"), "");
  EXPECT_EQ(read_hklm_string(registry, "K", "max"), std::string(255, 'x'));
  EXPECT_EQ(read_hklm_string(registry, "K", "over"), std::nullopt);
  EXPECT_EQ(read_hklm_string(registry, "K", "surrogate"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(read_hklm_string(registry, "K", "pair"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(read_hklm_string(registry, "K", "number"), std::nullopt);
  EXPECT_EQ(read_hklm_string(registry, "K", "broken"), std::nullopt);
  EXPECT_EQ(read_hklm_string(registry, "K", "missing"), std::nullopt);
  EXPECT_EQ(read_hklm_string(registry, "Other", "plain"), std::nullopt);
  EXPECT_EQ(read_hklm_dword(registry, "K", "number"), 7u);
  EXPECT_EQ(read_hklm_dword(registry, "K", "plain"), std::nullopt);
}

TEST(WindowsVersionLabel, Table) {
  struct Case {
    std::optional<std::u16string> build;
    std::optional<std::uint32_t> ubr;
    std::optional<std::u16string> display;
    const char* label;
  };
  const Case cases[] = {
      {u"22631", 4460, u"23H2", "Windows 11 23H2 (22631.4460)"},
      {u"19045", std::nullopt, std::nullopt, "Windows 10 (19045.0)"},
      {u"22000", 1, u"", "Windows 11 (22000.1)"},
      {u"21999", 0, u"21H2", "Windows 10 21H2 (21999.0)"},
      {u"build", 5, u"X", "Windows 10 X (0.5)"},
      {u"-22631", 5, u"X", "Windows 10 X (0.5)"},
      {u"4294967296", 5, u"X", "Windows 10 X (0.5)"},
      {std::nullopt, std::nullopt, std::nullopt, "Windows 10 (0.0)"},
      {u"22631", 4294967295u, u"a   b", "Windows 11 a  b (22631.4294967295)"},
      {u"22631", 4460, u"a very long display version text", "Windows 11 a very long display version t"},
      {u"22631", 1, u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       "Windows 11 \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
  };
  for (const auto& c : cases) {
    test::FakeRegistry registry;
    if (c.build) registry.set_string(std::string(CURRENT_VERSION_KEY), "CurrentBuildNumber", *c.build);
    if (c.ubr) registry.set_dword(std::string(CURRENT_VERSION_KEY), "UBR", *c.ubr);
    if (c.display) registry.set_string(std::string(CURRENT_VERSION_KEY), "DisplayVersion", *c.display);
    EXPECT_EQ(windows_version_label(registry), c.label);
  }
}

TEST(WindowsVersionLabel, UbrOfAnotherTypeCountsAsZero) {
  test::FakeRegistry registry;
  registry.set_string(std::string(CURRENT_VERSION_KEY), "CurrentBuildNumber", u"22631");
  registry.set_string(std::string(CURRENT_VERSION_KEY), "UBR", u"4460");
  registry.set_dword(std::string(CURRENT_VERSION_KEY), "DisplayVersion", 23);
  EXPECT_EQ(windows_version_label(registry), "Windows 11 (22631.0)");
}

// The Linux backend's stand-ins; the Windows registry has tests of its own.
#ifndef _WIN32
TEST(LinuxRegistry, MachineIdStandsInForTheMachineGuid) {
  auto& registry = platform::system_registry();
  const auto guid = read_hklm_string(registry, CRYPTOGRAPHY_KEY, "MachineGuid");
  std::ifstream file("/etc/machine-id");
  std::string expected;
  std::getline(file, expected);
  if (expected.empty()) {
    EXPECT_FALSE(guid);
  } else {
    EXPECT_EQ(guid, expected);
  }
  EXPECT_FALSE(read_hklm_string(registry, CURRENT_VERSION_KEY, "CurrentBuildNumber"));
  EXPECT_FALSE(read_hklm_dword(registry, CURRENT_VERSION_KEY, "UBR"));
  EXPECT_EQ(windows_version_label(registry), "Windows 10 (0.0)");
}
#endif

}  // namespace
}  // namespace wendloft
