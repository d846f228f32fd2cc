#include "core/thresholds/thresholds.hpp"

#include <array>

#include "core/json/record.hpp"

namespace wendloft {
namespace {

constexpr std::array<std::string_view, 2> kThresholdsFields{"digest", "urgent"};
constexpr std::array<std::string_view, 6> kServerSettingsFields{"name",        "tz",         "digest_freq",
                                                                "digest_hour", "thresholds", "test_until"};

}  // namespace

std::expected<Thresholds, json::Error> read_thresholds(const json::Value& value) {
  Thresholds thresholds;
  json::Record rec(value, "struct Thresholds", kThresholdsFields);
  rec.required(0, thresholds.digest).required(1, thresholds.urgent);
  return rec.finish(thresholds);
}

std::expected<Thresholds, json::Error> deserialize_thresholds(const json::Value& value) {
  if (value.type != json::Type::object) return std::unexpected(json::type_error(value, "struct Thresholds"));
  return read_thresholds(value);
}

void write_thresholds(const Thresholds& thresholds, json::Writer& writer) {
  writer.begin_object();
  writer.key("digest");
  writer.number(thresholds.digest);
  writer.key("urgent");
  writer.number(thresholds.urgent);
  writer.end_object();
}

std::size_t server_settings_field_id(std::string_view key) {
  for (std::size_t i = 0; i < kServerSettingsFields.size(); ++i)
    if (kServerSettingsFields[i] == key) return i;
  return SERVER_SETTINGS_OTHER_FIELD;
}

std::expected<ServerSettings, json::Error> read_server_settings(const json::Value& value) {
  if (value.type != json::Type::object) return std::unexpected(json::type_error(value, "struct ServerSettings"));
  ServerSettings settings;
  json::Record rec(value, "struct ServerSettings", kServerSettingsFields);
  rec.required(0, settings.name)
      .required(1, settings.tz)
      .required(2, settings.digest_freq)
      .required(3, settings.digest_hour)
      .required_with(4, settings.thresholds, deserialize_thresholds)
      .optional(5, settings.test_until);
  return rec.finish(settings);
}

}  // namespace wendloft
