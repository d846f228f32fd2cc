// The host time zone from a new Windows.Globalization.Calendar
// (ITimeZoneOnCalendar.GetTimeZone); none when the calendar cannot be had.
#include "platform/windows/windows_time_zone.hpp"

#include <activation.h>

#include "platform/time_zone.hpp"

namespace wendloft::platform {

namespace {

using win32::ComPtr;

struct ITimeZoneOnCalendar : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetTimeZone(HSTRING* zone) = 0;
};

constexpr IID IID_TimeZoneOnCalendar = {0xbb3c25e5, 0x46cf, 0x4317, {0xa3, 0xf5, 0x02, 0x62, 0x1a, 0xd5, 0x44, 0x78}};
constexpr IID IID_ActivationFactory = {0x00000035, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr wchar_t kCalendarClass[] = L"Windows.Globalization.Calendar";

}  // namespace

namespace win32 {

std::expected<std::string, WinRtError> calendar_time_zone() {
  const ApartmentScope apartment;
  auto factory = activation_factory<IActivationFactory>(kCalendarClass, IID_ActivationFactory);
  if (!factory) return std::unexpected(factory.error());
  ComPtr<IInspectable> calendar;
  ComPtr<ITimeZoneOnCalendar> zones;
  HString zone;
  HRESULT result = (*factory)->ActivateInstance(&calendar);
  if (SUCCEEDED(result)) result = calendar->QueryInterface(IID_TimeZoneOnCalendar, reinterpret_cast<void**>(zones.GetAddressOf()));
  if (SUCCEEDED(result)) result = zones->GetTimeZone(zone.put());
  if (FAILED(result)) return std::unexpected(winrt_error(result));
  return zone.utf8();
}

}  // namespace win32

std::optional<std::string> host_time_zone() {
  auto zone = win32::calendar_time_zone();
  if (!zone || zone->empty()) return std::nullopt;
  return std::move(*zone);
}

}  // namespace wendloft::platform
