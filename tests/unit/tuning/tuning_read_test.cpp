#include <gtest/gtest.h>

#include <string>

#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

Tuning read_ok(std::string_view text) {
  auto tuning = parse_tuning(text);
  EXPECT_TRUE(tuning) << text << ": " << tuning.error().message;
  return tuning.value_or(Tuning{});
}

TEST(TuningRead, EveryFieldOfTheObjectForm) {
  const Tuning t = read_ok(R"({
    "version": "v7", "episodeWindowSeconds": 90, "sampleIntervalSeconds": 2.5,
    "levels": {"low": null, "medium": {"digest": 0.6, "urgent": 1}, "high": [0.1, 0.2, null, null, null, null, 0.7, 0.8]},
    "keywords": {"explicit": ["a", "b"], "context": [], "needSupport": false},
    "stage1": {"tessarnVision": true},
    "stage2": {"mode": "always", "model": "mobilenet", "marqoGate": 0.2, "skinGate": 0.3, "perMinute": 4,
               "keepLoadedSeconds": 60, "backoffMarqoHits": true, "urgentNeedsBoth": false,
               "neutralOverrules": true, "neutralOverrulesFrom": 0.9, "explicitMarqoFloor": 0.1},
    "ocr": [20, 5],
    "windowCheckSeconds": 30, "urgentNeedsTwoCaptures": false, "reviewNeedsTwoCaptures": true,
    "nextCaptureConfirms": false})");
  EXPECT_EQ(t.version, "v7");
  EXPECT_EQ(t.episode_window_seconds, 90.0);
  EXPECT_EQ(t.sample_interval_seconds, 2.5);
  ASSERT_TRUE(t.levels);
  EXPECT_FALSE(t.levels->low);
  ASSERT_TRUE(t.levels->medium);
  EXPECT_EQ(t.levels->medium->urgent, 1.0);
  EXPECT_FALSE(t.levels->medium->suggestive_digest);
  ASSERT_TRUE(t.levels->high);
  EXPECT_EQ(t.levels->high->digest, 0.1);
  EXPECT_EQ(t.levels->high->tessarn_vision_revealing_urgent, 0.8);
  ASSERT_TRUE(t.keywords);
  EXPECT_EQ(t.keywords->explicit_words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.keywords->context_words, std::vector<std::string>{});
  EXPECT_EQ(t.keywords->need_support, false);
  EXPECT_EQ(t.stage1->tessarn_vision, true);
  EXPECT_EQ(t.stage2->mode, "always");
  EXPECT_EQ(t.stage2->model, "mobilenet");
  EXPECT_EQ(t.stage2->per_minute, 4.0);
  EXPECT_EQ(t.stage2->urgent_needs_both, false);
  EXPECT_EQ(t.stage2->explicit_marqo_floor, 0.1);
  EXPECT_EQ(t.ocr->interval_seconds, 20.0);
  EXPECT_EQ(t.ocr->after_title_seconds, 5.0);
  EXPECT_EQ(t.window_check_seconds, 30.0);
  EXPECT_EQ(t.urgent_needs_two_captures, false);
  EXPECT_EQ(t.review_needs_two_captures, true);
  EXPECT_EQ(t.next_capture_confirms, false);
}

TEST(TuningRead, DocumentsThatReadAsTheEmptyTuning) {
  for (const char* text : {
           "{}",
           "null",
           "[null,null,null,null,null,null,null,null,null,null,null,null]",
           R"({"ocr": null, "levels": null})",
           R"({"Version": "other case is not the key"})",
           R"({"extra": {"a": [[{"b": [1, {"c": null}]}]], "d": "x"}, "more": [1, "two", null]})",
       }) {
    EXPECT_TRUE(tuning_equals(read_ok(text), Tuning{})) << text;
  }
}

TEST(TuningRead, NestedRecordsInEveryForm) {
  // An empty nested object is a set record with every field unset.
  const Tuning with_empty_ocr = read_ok(R"({"ocr": {}})");
  ASSERT_TRUE(with_empty_ocr.ocr);
  EXPECT_FALSE(tuning_equals(with_empty_ocr, Tuning{}));

  EXPECT_EQ(read_ok(R"({"stage1": {"suggestiveHead": false}})").stage1->tessarn_vision, false);
  EXPECT_EQ(read_ok(R"({"stage1": [true]})").stage1->tessarn_vision, true);

  const Tuning two = read_ok(R"({"keywords": [["x"], null]})");
  EXPECT_EQ(two.keywords->explicit_words, std::vector<std::string>{"x"});
  EXPECT_FALSE(two.keywords->context_words);
  EXPECT_FALSE(two.keywords->need_support);
  EXPECT_EQ(read_ok(R"({"keywords": [null, null, true]})").keywords->need_support, true);

  EXPECT_EQ(read_ok(R"({"sampleIntervalSeconds": 5})").sample_interval_seconds, 5.0);
  // No range check: values are kept as given.
  EXPECT_EQ(read_ok(R"({"levels": {"low": {"digest": -3}}, "stage2": {"mode": "sideways"}})").stage2->mode, "sideways");
}

TEST(TuningRead, ErrorsFailTheWholeDocument) {
  struct Case {
    const char* text;
    const char* error;  // a part of the error text
  };
  const Case cases[] = {
      {R"({"version": "a", "version": "b"})", "duplicate field `version`"},
      {R"({"sampleIntervalSeconds": "5"})", "invalid type: string \"5\", expected f64"},
      {"[]", "struct Tuning with 12 elements"},
      {"[null,null,null,null,null,null,null,null,null,null,null,null,null]", "struct Tuning with 12 elements"},
      {R"({"levels": [null, null]})", "struct Levels with 3 elements"},
      {R"({"levels": {"low": [1, 2, 3, 4, 5, 6, 7]}})", "struct Level with 8 elements"},
      {R"({"keywords": [null]})", "struct Keywords with 3 elements"},
      {R"({"keywords": [null, null, null, null]})", "struct Keywords with 3 elements"},
      {R"({"stage1": []})", "struct Stage1 with 1 element"},
      {R"({"stage1": [true, false]})", "struct Stage1 with 1 element"},
      {R"({"stage2": [null,null,null,null,null,null,null,null,null,null]})", "struct Stage2 with 11 elements"},
      {R"({"ocr": [1, 2, 3]})", "struct Ocr with 2 elements"},
      {R"({"ocr": 5})", "expected struct Ocr"},
      {"true", "expected struct Tuning"},
      {R"({"stage1": {"tessarnVision": true, "suggestiveHead": true}})", "duplicate field"},
      {R"({"keywords": {"explicit": ["a", null]}})", "invalid type: null, expected a string"},
      {R"({"stage2": {"marqoGate": {"value": 1}}})", "expected f64"},
      {R"({"urgentNeedsTwoCaptures": 1})", "expected a boolean"},
      {R"({"version": 7})", "expected a string"},
      {R"({"levels": {"high": {"urgent": 0.9, "urgent": 0.8}}})", "duplicate field `urgent`"},
      {R"({} x)", ""},
      {R"({"version": "v")", ""},
  };
  for (const auto& c : cases) {
    auto tuning = parse_tuning(c.text);
    ASSERT_FALSE(tuning) << c.text;
    EXPECT_NE(tuning.error().message.find(c.error), std::string::npos) << c.text << " gave " << tuning.error().message;
  }
}

TEST(TuningEquals, ComparesFieldByField) {
  EXPECT_TRUE(tuning_equals(read_ok(R"({"version":"a","ocr":{"intervalSeconds":3,"afterTitleSeconds":1}})"),
                            read_ok("{ \"ocr\" : { \"afterTitleSeconds\" : 1.0 , \"intervalSeconds\" : 3 } ,\n"
                                    "  \"version\" : \"a\" }")));
  EXPECT_FALSE(tuning_equals(read_ok(R"({"keywords":{"explicit":["a","b"]}})"),
                             read_ok(R"({"keywords":{"explicit":["b","a"]}})")));
  EXPECT_FALSE(tuning_equals(read_ok(R"({"keywords":{"explicit":["a"]}})"),
                             read_ok(R"({"keywords":{"explicit":["a"], "needSupport": true}})")));
  EXPECT_FALSE(tuning_equals(read_ok(R"({"levels":{"low":null}})"), read_ok(R"({"levels":{"low":{}}})")));

  Tuning zero, negative_zero, nan;
  zero.sample_interval_seconds = 0.0;
  negative_zero.sample_interval_seconds = -0.0;
  nan.sample_interval_seconds = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(tuning_equals(zero, negative_zero));
  EXPECT_FALSE(tuning_equals(nan, nan));
}

}  // namespace
}  // namespace wendloft
