// The host time zone as ICU detects it (TZ first, then the system's zone).
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/time_zone.hpp"

namespace wendloft::platform {

std::optional<std::string> host_time_zone() {
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (!zone) return std::nullopt;
  icu::UnicodeString id;
  zone->getID(id);
  icu::UnicodeString unknown;  // "Etc/Unknown"
  icu::TimeZone::getUnknown().getID(unknown);
  if (id.isEmpty() || id == unknown) return std::nullopt;
  std::string text;
  id.toUTF8String(text);
  return text;
}

}  // namespace wendloft::platform
