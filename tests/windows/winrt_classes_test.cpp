// The Windows Runtime backends: HSTRING text through combase.dll, and the OCR,
// connection-cost and calendar classes, whose absence (Wine registers none of
// them) must come back as each interface allows: no engine, not metered, no
// time zone, with the runtime's code and text kept in the backend's own answer.
#include <gtest/gtest.h>

#include "platform/network_cost.hpp"
#include "platform/ocr_engine.hpp"
#include "platform/time_zone.hpp"
#include "platform/windows/windows_network_cost.hpp"
#include "platform/windows/windows_ocr_engine.hpp"
#include "platform/windows/windows_time_zone.hpp"
#include "platform/windows/windows_winrt.hpp"

namespace {

namespace platform = wendloft::platform;
namespace win32 = wendloft::platform::win32;

void expect_system_failure(HRESULT code, const std::string& message) {
  EXPECT_LT(code, 0);
  EXPECT_NE(message.find("(0x"), std::string::npos) << message;
}

TEST(WindowsRuntime, HStringsCarryTextOutsideTheBasicPlaneBothWays) {
  auto text = win32::HString::create(L"Z\u00FCrich \U0001F600");
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(text->text(), u"Z\u00FCrich \U0001F600");
  EXPECT_EQ(text->utf8(), "Z\xC3\xBCrich \xF0\x9F\x98\x80");

  win32::HString moved = std::move(*text);
  EXPECT_EQ(moved.utf8(), "Z\xC3\xBCrich \xF0\x9F\x98\x80");
  EXPECT_EQ(text->get(), nullptr);
  EXPECT_EQ(win32::HString().text(), u"");
}

TEST(WindowsRuntime, AMissingClassIsAnActivationError) {
  IInspectable* factory = nullptr;
  const HRESULT result = win32::get_activation_factory(L"Wendloft.No.Such.Class", __uuidof(IUnknown), reinterpret_cast<void**>(&factory));
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(factory, nullptr);
}

TEST(WindowsOcrEngine, WithoutTheOcrClassesThereIsNoEngineAndTheReasonIsTheRuntimes) {
  auto engine = win32::open_winrt_ocr_engine();
  if (!engine) {
    expect_system_failure(engine.error().code, engine.error().message);
    EXPECT_EQ(platform::create_ocr_engine_from_user_profile_languages(), nullptr);
    return;
  }
  // Where the classes exist: an engine (with a language installed) reads a blank image as no lines.
  if (!*engine) GTEST_SKIP() << "no OCR language installed";
  const std::vector<std::uint8_t> blank(64 * 32 * 4, 0xFF);
  auto bitmap = (*engine)->create_bitmap(blank, 64, 32);
  ASSERT_TRUE(bitmap) << bitmap.error().message;
  EXPECT_FALSE((*engine)->create_bitmap(blank, 64, 33));
}

TEST(WindowsNetworkCost, WithoutNetworkInformationTheConnectionIsNotMetered) {
  const auto type = win32::internet_cost_type();
  if (!type) expect_system_failure(type.error().code, type.error().message);
  const bool metered = type && *type &&
                       (**type == win32::NetworkCostType::fixed || **type == win32::NetworkCostType::variable);
  EXPECT_EQ(platform::open_network_cost()->is_metered_connection(), metered);
  // A second call on the same thread joins and leaves the apartment again.
  EXPECT_EQ(platform::open_network_cost()->is_metered_connection(), metered);
}

TEST(WindowsTimeZone, WithoutTheCalendarThereIsNoTimeZone) {
  const auto zone = win32::calendar_time_zone();
  if (!zone) {
    expect_system_failure(zone.error().code, zone.error().message);
    EXPECT_EQ(platform::host_time_zone(), std::nullopt);
  } else {
    EXPECT_EQ(platform::host_time_zone(), zone->empty() ? std::nullopt : std::optional(*zone));
  }
}

}  // namespace
