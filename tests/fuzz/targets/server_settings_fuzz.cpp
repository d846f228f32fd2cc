// The server's settings document and its score cut-offs.
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/thresholds/thresholds.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(server_settings) {
  const auto value = json::parse(input);
  if (!value) return;
  (void)read_server_settings(*value);
  const auto thresholds = deserialize_thresholds(*value);
  if (!thresholds) return;
  json::Writer writer;
  write_thresholds(*thresholds, writer);
  const auto again = json::parse(writer.text());
  fuzz::require(again.has_value(), "written cut-offs parse");
  const auto read_again = deserialize_thresholds(*again);
  fuzz::require(read_again && *read_again == *thresholds, "written cut-offs read back the same");
}

}  // namespace
}  // namespace wendloft
