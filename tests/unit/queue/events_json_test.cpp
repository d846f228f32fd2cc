#include <gtest/gtest.h>

#include <limits>

#include "core/queue/events_json.hpp"

namespace wendloft {
namespace {

OutgoingEvent required_only() {
  OutgoingEvent event;
  event.id = "e1";
  event.at = "2026-12-21T04:55:00.123Z";
  event.source = "example.org";
  event.category = "sexual";
  event.score = 1.0;
  event.tier = "digest";
  return event;
}

OutgoingEvent every_field() {
  OutgoingEvent event = required_only();
  event.id = "e2";
  event.source = "say \"hi\"\n";
  event.score = 0.6;
  event.tier = "urgent";
  event.trigger = "photo";
  event.detail = "region 412x300";
  event.found = "screen text";
  event.looks = 3;
  event.agreement = "2/3";
  return event;
}

TEST(WriteEventsJson, WritesTheCompactBytes) {
  struct Case {
    const char* name;
    std::vector<OutgoingEvent> events;
    std::string expected;
  };
  OutgoingEvent not_finite = required_only();
  not_finite.score = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"empty", {}, "[]"},
      {"required members only",
       {required_only()},
       R"([{"id":"e1","at":"2026-12-21T04:55:00.123Z","source":"example.org","category":"sexual","score":1.0,"tier":"digest"}])"},
      {"every member in declared order",
       {required_only(), every_field()},
       R"([{"id":"e1","at":"2026-12-21T04:55:00.123Z","source":"example.org","category":"sexual","score":1.0,"tier":"digest"},)"
       R"({"id":"e2","at":"2026-12-21T04:55:00.123Z","source":"say \"hi\"\n","category":"sexual","score":0.6,"tier":"urgent",)"
       R"("trigger":"photo","detail":"region 412x300","found":"screen text","looks":3,"agreement":"2/3"}])"},
      {"non-finite score",
       {not_finite},
       R"([{"id":"e1","at":"2026-12-21T04:55:00.123Z","source":"example.org","category":"sexual","score":null,"tier":"digest"}])"},
  };
  for (const Case& c : cases) {
    std::string out = "prefix:";
    write_events_json(c.events, out);
    EXPECT_EQ(out, "prefix:" + c.expected) << c.name;
  }
}

TEST(ReadEventsJson, ReadsWhatItWrote) {
  const std::vector<OutgoingEvent> events = {required_only(), every_field()};
  std::string text;
  write_events_json(events, text);
  auto read = read_events_json(text);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, events);
}

TEST(ReadEventsJson, AcceptsTheRecordRules) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"integer score", R"([{"id":"a","at":"t","source":"s","category":"c","score":1,"tier":"digest"}])"},
      {"nulls for optional members",
       R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest","trigger":null,"looks":null}])"},
      {"unknown members skipped",
       R"([{"id":"a","extra":{"x":[1]},"at":"t","source":"s","category":"c","score":0.5,"tier":"digest"}])"},
      {"looks at its top", R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest","looks":255}])"},
      {"array form", R"([["a","t","s","c",0.5,"digest",null,null,"screen",2,null]])"},
      {"trailing white space", "[] \r\n\t"},
  };
  for (const Case& c : cases) {
    auto read = read_events_json(c.text);
    EXPECT_TRUE(read) << c.name << ": " << (read ? "" : read.error().message);
  }
  auto array_form = read_events_json(cases[4].text);
  ASSERT_TRUE(array_form);
  EXPECT_EQ((*array_form)[0].found, "screen");
  EXPECT_EQ((*array_form)[0].looks, 2);
  EXPECT_FALSE((*array_form)[0].trigger);
}

TEST(ReadEventsJson, RejectsFaultyDocuments) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"not JSON", "[{"},
      {"not an array", R"({"id":"a"})"},
      {"trailing text", "[] x"},
      {"missing tier", R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5}])"},
      {"null score", R"([{"id":"a","at":"t","source":"s","category":"c","score":null,"tier":"digest"}])"},
      {"text score", R"([{"id":"a","at":"t","source":"s","category":"c","score":"0.5","tier":"digest"}])"},
      {"looks 256", R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest","looks":256}])"},
      {"looks 1.5", R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest","looks":1.5}])"},
      {"looks negative", R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest","looks":-1}])"},
      {"repeated key", R"([{"id":"a","id":"b","at":"t","source":"s","category":"c","score":0.5,"tier":"digest"}])"},
      {"number as optional text",
       R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest","detail":5}])"},
      {"short array form", R"([["a","t","s","c",0.5,"digest"]])"},
      {"one bad event among good ones",
       R"([{"id":"a","at":"t","source":"s","category":"c","score":0.5,"tier":"digest"},{"id":"b"}])"},
      {"event not a record", "[5]"},
  };
  for (const Case& c : cases) EXPECT_FALSE(read_events_json(c.text)) << c.name;
}

}  // namespace
}  // namespace wendloft
