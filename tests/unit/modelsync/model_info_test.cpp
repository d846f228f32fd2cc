// The download name in a manifest's url, and the manifest entry's rules.
#include <gtest/gtest.h>

#include "core/modelsync/model_info.hpp"

namespace wendloft {
namespace {

TEST(ModelNameFromUrl, TakesTheTextAfterTheLastMarkerWhenItIsAPlainName) {
  struct Case {
    const char* url;
    std::optional<std::string> name;
  };
  const std::string longest(120, 'n');
  const Case cases[] = {
      {"/v1/model/marqo-2.onnx", "marqo-2.onnx"},
      {"https://cdn.example/v1/model/a/v1/model/b_1", "b_1"},
      {"/v1/model/", std::nullopt},
      {"/v1/model/m.onnx/", std::nullopt},
      {"/v1/model/m?x=1", std::nullopt},
      {"/v1/model/m%2F", std::nullopt},
      {"/v2/model/m", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(model_name_from_url(c.url), c.name) << c.url;
  EXPECT_EQ(model_name_from_url("/v1/model/" + longest), longest);
  EXPECT_EQ(model_name_from_url("/v1/model/" + longest + "n"), std::nullopt);
}

TEST(ModelInfoRules, BoundsOfEachField) {
  const ModelInfo good{"marqo_v-2", "1.0-b_c", "/v1/model/m", std::string(64, 'F'), MAX_MODEL_BYTES};
  EXPECT_TRUE(is_valid_model_info(good));
  struct Case {
    const char* name;
    void (*change)(ModelInfo&);
  };
  const Case cases[] = {
      {"empty name", [](ModelInfo& i) { i.name.clear(); }},
      {"name of 61", [](ModelInfo& i) { i.name = std::string(61, 'n'); }},
      {"space in the name", [](ModelInfo& i) { i.name = "a b"; }},
      {"empty version", [](ModelInfo& i) { i.version.clear(); }},
      {"slash in the version", [](ModelInfo& i) { i.version = "1/2"; }},
      {"sha256 of 65", [](ModelInfo& i) { i.sha256 = std::string(65, 'a'); }},
      {"sha256 not hex", [](ModelInfo& i) { i.sha256 = std::string(63, 'a') + "g"; }},
      {"bytes 0", [](ModelInfo& i) { i.bytes = 0; }},
      {"bytes past the limit", [](ModelInfo& i) { i.bytes = MAX_MODEL_BYTES + 1; }},
      {"url without name", [](ModelInfo& i) { i.url = "/v1/model/"; }},
  };
  for (const Case& c : cases) {
    ModelInfo info = good;
    c.change(info);
    EXPECT_FALSE(is_valid_model_info(info)) << c.name;
  }
  ModelInfo longest = good;
  longest.name = std::string(60, 'n');
  longest.version = std::string(40, 'v');
  longest.bytes = 1;
  EXPECT_TRUE(is_valid_model_info(longest));
}

}  // namespace
}  // namespace wendloft
