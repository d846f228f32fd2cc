#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "core/queue/event_queue.hpp"
#include "core/queue/events_json.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

OutgoingEvent make_event(std::string id, std::string tier = "digest", double score = 0.7) {
  OutgoingEvent event;
  event.id = std::move(id);
  event.at = "2026-12-21T04:55:00.123Z";
  event.source = "example.org";
  event.category = "sexual";
  event.score = score;
  event.tier = std::move(tier);
  return event;
}

std::string id_of(std::size_t n) {
  std::string id = "e";
  id += std::to_string(n);
  return id;
}

std::string write_events_json_text(const std::vector<OutgoingEvent>& events) {
  std::string text;
  write_events_json(events, text);
  return text;
}

class EventQueueTest : public test::DataFolderTest {
 protected:
  EventQueueTest() { fs::create_directories(data()); }
  fs::path queue_file() const { return data() / "queue.json"; }
  std::string saved() const { return test::read_file(queue_file()); }
  std::vector<OutgoingEvent> saved_events() const {
    auto events = read_events_json(saved());
    EXPECT_TRUE(events) << (events ? "" : events.error().message);
    return events ? *events : std::vector<OutgoingEvent>{};
  }
  // The files in the data folder other than the log and the queue itself.
  std::vector<fs::path> other_files() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(data())) {
      const auto name = entry.path().filename();
      if (name != "queue.json" && name != "wendloft.log") found.push_back(entry.path());
    }
    return found;
  }
  EventQueue queue_of(std::size_t urgent, std::size_t digest_at = SIZE_MAX) {
    EventQueue queue = load_queue(queue_file());
    for (std::size_t i = 0; i < urgent; ++i) {
      queue.events.push_back(make_event(id_of(i), i == digest_at ? "digest" : "urgent"));
    }
    return queue;
  }
};

TEST_F(EventQueueTest, SurvivesARestart) {
  EventQueue queue = load_queue(queue_file());
  EXPECT_TRUE(queue.events.empty());
  EXPECT_EQ(queue.path, queue_file());
  OutgoingEvent full = make_event("b", "urgent", 0.95);
  full.trigger = "photo";
  full.looks = 2;
  EXPECT_FALSE(push_event(queue, make_event("a")));
  EXPECT_TRUE(push_event(queue, full));
  EXPECT_FALSE(fs::exists(data() / "queue.tmp"));

  const EventQueue reloaded = load_queue(queue_file());
  EXPECT_EQ(reloaded.events, queue.events);
  ASSERT_EQ(reloaded.events.size(), 2u);
  EXPECT_EQ(reloaded.events[1], full);
}

TEST_F(EventQueueTest, WithoutAPathNothingIsWritten) {
  EventQueue queue = load_queue(std::nullopt);
  EXPECT_FALSE(queue.path);
  EXPECT_TRUE(push_event(queue, make_event("a", "urgent")));
  EXPECT_EQ(queue.events.size(), 1u);
  EXPECT_TRUE(other_files().empty());
  EXPECT_FALSE(fs::exists(queue_file()));
}

TEST_F(EventQueueTest, AFullQueueDropsTheOldestDigestFirst) {
  struct Case {
    const char* name;
    std::size_t digest_at;  // the one digest among 500 urgent events, or none
    OutgoingEvent pushed;
    const char* dropped;
    bool urgent;
  };
  const Case cases[] = {
      {"the digest in the middle goes", 250, make_event("new", "urgent"), "e250", true},
      {"the digest at the end goes", 499, make_event("new", "urgent"), "e499", true},
      {"all urgent: the oldest goes", SIZE_MAX, make_event("new", "urgent"), "e0", true},
      {"a digest pushed onto 500 urgent goes itself", SIZE_MAX, make_event("new", "digest"), "new", false},
  };
  for (const Case& c : cases) {
    EventQueue queue = queue_of(500, c.digest_at);
    EXPECT_EQ(push_event(queue, c.pushed), c.urgent) << c.name;
    ASSERT_EQ(queue.events.size(), QUEUE_MAX_EVENTS) << c.name;
    for (const OutgoingEvent& event : queue.events) EXPECT_NE(event.id, c.dropped) << c.name;
    if (std::string_view(c.dropped) != "new") {
      EXPECT_EQ(queue.events.back().id, "new") << c.name;
    }
    EXPECT_EQ(saved_events(), queue.events) << c.name;
  }
}

TEST_F(EventQueueTest, ALargeFileLoadsWholeAndIsCutAtTheNextPush) {
  EventQueue big = queue_of(0);
  for (int i = 0; i < 520; ++i) big.events.push_back(make_event(id_of(static_cast<std::size_t>(i)), i % 2 ? "urgent" : "digest"));
  save_queue(big);

  EventQueue queue = load_queue(queue_file());
  EXPECT_EQ(queue.events.size(), 520u);
  push_event(queue, make_event("new", "urgent"));
  ASSERT_EQ(queue.events.size(), QUEUE_MAX_EVENTS);
  // The 21 oldest digest events (e0, e2, ... e40) made room.
  EXPECT_EQ(queue.events[0].id, "e1");
  EXPECT_EQ(queue.events[20].id, "e41");
  EXPECT_EQ(queue.events[21].id, "e42");
  EXPECT_EQ(queue.events.back().id, "new");
  EXPECT_EQ(saved_events().size(), QUEUE_MAX_EVENTS);
}

TEST_F(EventQueueTest, ScoresAreClampedAndNonFiniteOnesDropped) {
  struct Case {
    double score;
    std::optional<double> queued;
  };
  const Case cases[] = {
      {-0.2, 0.0},
      {7.0, 1.0},
      {0.42, 0.42},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    EventQueue queue = load_queue(queue_file());
    push_event(queue, make_event("kept"));
    const std::string before = saved();
    const bool urgent = push_event(queue, make_event("x", "urgent", c.score));
    if (c.queued) {
      EXPECT_TRUE(urgent);
      ASSERT_EQ(queue.events.size(), 2u);
      EXPECT_EQ(queue.events[1].score, *c.queued);
      EXPECT_EQ(saved_events(), queue.events);
    } else {
      EXPECT_FALSE(urgent) << c.score;
      EXPECT_EQ(queue.events.size(), 1u) << c.score;
      EXPECT_EQ(saved(), before) << c.score;
    }
    fs::remove(queue_file());
  }
}

TEST_F(EventQueueTest, SourcesAreCutByCharactersOrNamedUnknown) {
  std::string long_source;
  for (int i = 0; i < 300; ++i) long_source += "é";  // two bytes each
  struct Case {
    std::string source;
    std::string queued;
  };
  const Case cases[] = {
      {long_source, long_source.substr(0, 253 * 2)},
      {std::string(253, 'a'), std::string(253, 'a')},
      {"", "unknown"},
  };
  EventQueue queue = load_queue(queue_file());
  for (const Case& c : cases) {
    OutgoingEvent event = make_event("s");
    event.source = c.source;
    push_event(queue, event);
    EXPECT_EQ(queue.events.back().source, c.queued);
  }
}

TEST_F(EventQueueTest, OnlyTheExactUrgentTierReportsUrgent) {
  EventQueue queue = load_queue(queue_file());
  EXPECT_TRUE(push_event(queue, make_event("a", "urgent")));
  EXPECT_FALSE(push_event(queue, make_event("b", "Urgent")));
  EXPECT_FALSE(push_event(queue, make_event("c", "digest")));
  EXPECT_EQ(queue.events.size(), 3u);
}

TEST_F(EventQueueTest, RemovesSentEventsByIdAndKeepsLaterOnes) {
  EventQueue queue = load_queue(queue_file());
  for (const char* id : {"a", "b", "c"}) push_event(queue, make_event(id));
  const std::vector<OutgoingEvent> sent = queue.events;  // copied for the network call
  push_event(queue, make_event("d"));                      // arrived meanwhile
  std::vector<OutgoingEvent> partly = {sent[0], sent[2]};
  remove_sent_events(queue, partly);
  ASSERT_EQ(queue.events.size(), 2u);
  EXPECT_EQ(queue.events[0].id, "b");
  EXPECT_EQ(queue.events[1].id, "d");
  EXPECT_EQ(saved_events(), queue.events);

  fs::remove(queue_file());
  remove_sent_events(queue, {});
  EXPECT_EQ(queue.events.size(), 2u);
  EXPECT_EQ(saved_events(), queue.events);  // rewritten although nothing was removed
}

TEST_F(EventQueueTest, AFailedSaveKeepsTheQueueAndTheNextSaveWritesItWhole) {
  EventQueue queue = load_queue(queue_file());
  push_event(queue, make_event("a"));
  fs::create_directory(data() / "queue.tmp");  // blocks the temporary file
  push_event(queue, make_event("b"));
  EXPECT_EQ(queue.events.size(), 2u);
  EXPECT_EQ(saved_events().size(), 1u);
  fs::remove(data() / "queue.tmp");
  push_event(queue, make_event("c"));
  EXPECT_EQ(saved_events(), queue.events);
  EXPECT_EQ(queue.events.size(), 3u);
}

TEST_F(EventQueueTest, AFailedSaveIsLoggedOnceUntilASaveSucceeds) {
  auto failures = [&] {
    const std::string log = log_text();
    std::size_t count = 0;
    for (auto at = log.find("queue-write-failed"); at != std::string::npos; at = log.find("queue-write-failed", at + 1)) {
      ++count;
    }
    return count;
  };
  EventQueue queue = load_queue(queue_file());
  push_event(queue, make_event("a"));
  EXPECT_EQ(failures(), 0u);
  fs::create_directory(data() / "queue.tmp");
  push_event(queue, make_event("b"));
  push_event(queue, make_event("c"));
  EXPECT_EQ(failures(), 1u);
  fs::remove(data() / "queue.tmp");
  push_event(queue, make_event("d"));
  fs::create_directory(data() / "queue.tmp");
  push_event(queue, make_event("e"));
  EXPECT_EQ(failures(), 2u);
  EXPECT_EQ(queue.events.size(), 5u);
}

TEST_F(EventQueueTest, ADamagedFileLoadsEmptyAndIsNeverOverwritten) {
  const std::string good = R"({"id":"good","at":"t","source":"s","category":"sexual","score":0.9,"tier":"urgent"})";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"one event lacks its tier", "[" + good + R"(,{"id":"b","at":"t","source":"s","category":"c","score":0.5}])"},
      {"cut off mid-write", "[" + good + ",{\"id\":"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    test::write_file(queue_file(), c.text);
    EventQueue queue = load_queue(queue_file());
    EXPECT_TRUE(queue.events.empty()) << c.name;
    EXPECT_EQ(queue.path, queue_file()) << c.name;
    push_event(queue, make_event("new"));

    const auto kept = other_files();
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_NE(kept[0].filename().string().find("queue.damaged-"), std::string::npos) << kept[0];
    EXPECT_EQ(kept[0].extension(), ".json");
    EXPECT_EQ(test::read_file(kept[0]), c.text) << c.name;
    EXPECT_EQ(saved_events(), queue.events) << c.name;
    EXPECT_NE(log_text().find("queue-damaged kept=" + kept[0].filename().string() + "\n"), std::string::npos);
    fs::remove(kept[0]);
  }
}

TEST_F(EventQueueTest, AFileThatCannotBeReadStaysInPlaceAndIsNeverOverwritten) {
  const std::string old_file = write_events_json_text({make_event("old")});
  struct Case {
    const char* name;
    std::function<void()> block;    // makes queue.json stand unread
    std::function<void()> unblock;  // and readable again, holding the old event
  };
  const Case cases[] = {
      {"a folder in its place", [&] { fs::create_directories(queue_file() / "inside"); },
       [&] {
         fs::remove_all(queue_file());
         test::write_file(queue_file(), old_file);
       }},
      {"no access to the file",
       [&] {
         test::write_file(queue_file(), old_file);
         fs::permissions(queue_file(), fs::perms::none);
       },
       [&] { fs::permissions(queue_file(), fs::perms::owner_read | fs::perms::owner_write); }},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    if (std::string(c.name) == "no access to the file") continue;  // permission bits do not stop reading here
#else
    if (std::string(c.name) == "no access to the file" && ::geteuid() == 0) continue;  // root reads it anyway
#endif
    fs::remove_all(queue_file());
    c.block();
    EventQueue queue = load_queue(queue_file());
    EXPECT_TRUE(queue.events.empty()) << c.name;
    push_event(queue, make_event("new"));
    EXPECT_EQ(queue.events.size(), 1u) << c.name;
    EXPECT_TRUE(other_files().empty()) << c.name;  // not moved aside as damaged
    EXPECT_EQ(log_text().find("queue-damaged"), std::string::npos) << c.name;

    c.unblock();
    EXPECT_EQ(saved(), old_file) << c.name;  // never overwritten while unread
    push_event(queue, make_event("newer"));
    EXPECT_EQ(saved_events(), (std::vector<OutgoingEvent>{make_event("old"), make_event("new"), make_event("newer")}))
        << c.name;
    EXPECT_EQ(saved_events(), queue.events) << c.name;
  }
}

TEST_F(EventQueueTest, TwoDamagedFilesKeepTwoCopies) {
  for (const char* text : {"[1", "[2"}) {
    test::write_file(queue_file(), text);
    load_queue(queue_file());
  }
  std::vector<std::string> kept;
  for (const auto& path : other_files()) kept.push_back(test::read_file(path));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"[1", "[2"}));
}

}  // namespace
}  // namespace wendloft
