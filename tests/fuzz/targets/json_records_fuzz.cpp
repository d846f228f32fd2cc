// The strict JSON reader and the record rule's scalar readers; whatever reads
// must write back and read again to the same text.
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

void read_scalars(const json::Value& value) {
  (void)json::read_bool(value);
  (void)json::read_f64(value);
  (void)json::read_string(value);
  (void)json::read_integer<std::int64_t>(value);
  (void)json::read_integer<std::uint8_t>(value);
  (void)json::describe(value);
  for (const json::Value& item : value.items) read_scalars(item);
  for (const json::Member& member : value.members) read_scalars(member.value);
}

WENDLOFT_FUZZ_TARGET(json_records) {
  const auto value = json::parse(input);
  if (!value) return;
  read_scalars(*value);
  json::Writer writer;
  writer.value_in_order(*value);
  const auto again = json::parse(writer.text());
  fuzz::require(again.has_value(), "written JSON reads back");
  json::Writer second;
  second.value_in_order(*again);
  fuzz::require(second.text() == writer.text(), "written JSON is stable");
}

}  // namespace
}  // namespace wendloft
