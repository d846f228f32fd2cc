// The developer overrides as stored in "state.json" and sent by the settings page.
#include "core/developer/developer.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(developer) {
  const auto value = json::parse(input);
  if (!value) return;
  const auto developer = read_developer(*value);
  if (!developer) return;
  json::Writer writer;
  write_developer(*developer, writer);
  const auto again = json::parse(writer.text());
  fuzz::require(again.has_value(), "written overrides parse");
  const auto read_again = read_developer(*again);
  fuzz::require(read_again.has_value(), "written overrides read back");
  json::Writer second;
  write_developer(*read_again, second);
  fuzz::require(second.text() == writer.text(), "written overrides are stable");
}

}  // namespace
}  // namespace wendloft
