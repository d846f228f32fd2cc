// Words over whole ticks: the window title with its search query, screen text,
// the browser's address bar, the keyword decision and the test input.
#include <gtest/gtest.h>

#include "support/scan_tick_fixture.hpp"

namespace wendloft {
namespace {

using test::Photo;

constexpr const char* LONG_WORD = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";  // 40 characters

class Words : public test::ScanTickTest {
 protected:
  Words() {
    state.keywords = KeywordSets{{"badword", LONG_WORD}, {"hot stuff*"}, false};
    processes.set(4242, "/usr/lib/firefox/firefox");
  }
  void title(std::u16string text) { windows.title = std::move(text); }
  void screen_says(std::vector<platform::OcrResultLine> lines) { ocr.lines = std::move(lines); }
};

struct WordCase {
  const char* name;
  std::u16string title;
  std::vector<platform::OcrResultLine> screen;
  const char* description;  // of the tick's finding (the summary line's end)
  const char* found;        // of the held finding's details, or none when nothing is decided
};

TEST_F(Words, Decisions) {
  const WordCase cases[] = {
      {"an explicit word in a search query decides alone",
       u"badword clips - google search - mozilla firefox",
       {},
       "title keyword kw=badword by=search",
       "search"},
      {"an explicit word in a title without a search needs an image",
       u"badword clips - mozilla firefox",
       {},
       "kw=~badword",
       nullptr},
      {"an ambiguous phrase on the screen alone decides nothing",
       u"notes",
       {test::fake_line(u"Some HOT  stuffing here", 300, 500)},
       "kw=~hot stuff",
       nullptr},
      {"an explicit word in the address bar decides",
       u"videos - mozilla firefox",
       {test::fake_line(u"https://www.badword-videos.com/list", 150, 120)},
       "screen text keyword kw=badword by=address",
       "address"},
      {"the same line below the top fifth is no address bar",
       u"videos - mozilla firefox",
       {test::fake_line(u"https://www.badword-videos.com/list", 150, 700)},
       "kw=~badword",
       nullptr},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    state = ScannerState{};
    state.models.model_paths = {test::test_model("colour_marqo"), test::test_model("colour_freepik"),
                                test::test_model("colour_mobilenet")};
    state.keywords = KeywordSets{{"badword", LONG_WORD}, {"hot stuff*"}, false};
    title(c.title);
    screen_says(c.screen);
    show({});
    const test::TickOutcome outcome = tick_after(60'000);
    ASSERT_TRUE(state.stats.lastScored);
    EXPECT_TRUE(state.stats.lastScored->ends_with(std::string(" ") + c.description)) << *state.stats.lastScored;
    if (c.found == nullptr) {
      EXPECT_FALSE(outcome.result.follow_up);
      continue;
    }
    EXPECT_TRUE(outcome.result.follow_up) << "0.75 is a review, held for a second capture";
    const auto held = outcome.lines("held category=sexual review=held raw=0.75 ");
    ASSERT_EQ(held.size(), 1u);
    const OutgoingEvent confirmed = [&] {
      const test::TickOutcome next = tick_after(4'000);
      EXPECT_EQ(next.result.events.size(), 1u);
      return next.result.events.empty() ? OutgoingEvent{} : next.result.events[0];
    }();
    EXPECT_EQ(confirmed.trigger, "keyword");
    EXPECT_EQ(confirmed.found, c.found);
    EXPECT_EQ(confirmed.detail, "badword");
    EXPECT_EQ(confirmed.looks, 2);
    EXPECT_EQ(confirmed.score, 0.75);
    EXPECT_EQ(confirmed.tier, "digest");
    EXPECT_EQ(confirmed.source, std::string_view(c.found) == "address" ? "www.badword-videos.com" : "firefox")
        << "the address bar's domain, carried over with its words, else the program";
  }
}

TEST_F(Words, ALongKeywordShowsWholeInTheLineAndCutInTheDetail) {
  state.keywords.explicit_alone = true;
  title(std::u16string(u"my ") + std::u16string(LONG_WORD, LONG_WORD + 40) + u" page");
  show({});
  tick();
  const test::TickOutcome outcome = tick_after(4'000);
  ASSERT_EQ(outcome.result.events.size(), 1u);
  EXPECT_EQ(outcome.result.events[0].detail, std::string(LONG_WORD).substr(0, 32));
  EXPECT_EQ(outcome.result.events[0].found, "window_title");
  EXPECT_EQ(state.last_summary, std::string("title keyword kw=") + LONG_WORD + " by=alone review=confirmed");
}

TEST_F(Words, AnImageOfAtLeastPointThreeSupportsTheWords) {
  title(u"badword clips - mozilla firefox");
  settings.stage2_mode = Stage2Mode::off;
  show({Photo{.x = 400, .y = 208, .r = test::red_for(0.4)}});  // 0.4 × 0.85 = 0.34
  const test::TickOutcome outcome = tick();
  EXPECT_EQ(state.last_summary, "title keyword kw=badword by=image review=held raw=0.75");
  EXPECT_TRUE(outcome.result.follow_up);
}

TEST_F(Words, KeywordTextIsEscapedInLogLines) {
  state.keywords = KeywordSets{{}, {"evil\nflag"}, false};  // a hand-made tuning could hold this
  screen_says({test::fake_line(u"evil\nflag", 300, 500)});
  show({});
  tick();
  EXPECT_EQ(state.last_summary.find('\n'), std::string::npos) << state.last_summary;
  EXPECT_NE(state.last_summary.find("kw=~evil\\x0aflag"), std::string::npos) << state.last_summary;
}

TEST_F(Words, DogInTheTitleInTestModeGivesATestEventAndTheTestWarning) {
  test_mode = true;
  title(u"my dog pictures");
  show({});
  const test::TickOutcome outcome = tick();
  ASSERT_EQ(outcome.result.events.size(), 1u);
  const OutgoingEvent& event = outcome.result.events[0];
  EXPECT_EQ(event.category, "test");
  EXPECT_EQ(event.score, 0.95);
  EXPECT_EQ(event.trigger, "test");
  EXPECT_EQ(event.found, "screen");
  EXPECT_EQ(event.source, "firefox");
  EXPECT_FALSE(event.looks);
  EXPECT_EQ(outcome.result.warning, WARNING_TEST);
  EXPECT_NE(state.stats.lastScored->find(" test=0.95 "), std::string::npos);

  test_mode = false;
  EXPECT_TRUE(tick_after(60'000).result.events.empty()) << "no test event outside test mode";
}

TEST_F(Words, AFailedRecognitionReadsNoTextAndWaitsForTheInterval) {
  ocr.recognize_error = platform::OcrError{-1, "engine broke"};
  screen_says({test::fake_line(u"badword", 150, 120)});
  show({});
  const test::TickOutcome failed = tick();
  EXPECT_EQ(state.stats.ocrRuns, 1u);
  EXPECT_FALSE(failed.result.follow_up);
  ocr.recognize_error.reset();
  show({Photo{.x = 400, .y = 208, .r = 10}});
  tick_after(5'000);
  EXPECT_EQ(state.stats.ocrRuns, 1u) << "the read was stamped: the next comes after the interval";
  show({Photo{.x = 800, .y = 208, .r = 10}});
  tick_after(30'000);
  EXPECT_EQ(state.stats.ocrRuns, 2u);
}

TEST_F(Words, NoEngineNeverReadsAndNewTitleReadsEarlyOnceSettled) {
  ocr_on = false;
  show({});
  tick();
  EXPECT_EQ(state.stats.ocrRuns, 0u);

  ocr_on = true;
  show({Photo{.x = 400, .y = 208, .r = 10}});
  tick_after(1'000);
  ASSERT_EQ(state.stats.ocrRuns, 1u);
  title(u"another page");  // a new title: not settled yet at its first tick
  show({Photo{.x = 800, .y = 208, .r = 10}});
  tick_after(10'000);
  EXPECT_EQ(state.stats.ocrRuns, 1u);
  show({Photo{.x = 1200, .y = 208, .r = 10}});
  tick_after(1'000);  // the same title again, 11 s after the read
  EXPECT_EQ(state.stats.ocrRuns, 2u);
  show({Photo{.x = 400, .y = 560, .r = 10}});
  tick_after(11'000);
  EXPECT_EQ(state.stats.ocrRuns, 2u) << "once per settled title";
}

}  // namespace
}  // namespace wendloft
