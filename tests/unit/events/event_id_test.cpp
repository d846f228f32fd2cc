#include <gtest/gtest.h>

#include <set>

#include "core/events/event_id.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_random.hpp"

namespace wendloft {
namespace {

TEST(EventId, SetsTheVersionAndVariantBitsOverTheRandomBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* id;
  };
  const Case cases[] = {
      {std::vector<std::uint8_t>(16, 0x00), "00000000-0000-4000-8000-000000000000"},
      {std::vector<std::uint8_t>(16, 0xFF), "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff},
       "00112233-4455-4677-8899-aabbccddeeff"},
      {{0xde, 0xad, 0xbe, 0xef, 0x01, 0x23, 0xc5, 0x67, 0x4a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78},
       "deadbeef-0123-4567-8abc-def012345678"},
  };
  test::FakeRandom random;
  for (const Case& c : cases) random.queue_bytes(c.bytes);
  for (const Case& c : cases) EXPECT_EQ(new_event_id(random), c.id);
  EXPECT_EQ(random.calls(), 4);
}

TEST(EventId, SystemSourceGivesDistinctVersion4Ids) {
  std::set<std::string> ids;
  for (int i = 0; i < 64; ++i) {
    const std::string id = new_event_id(platform::system_random());
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
    for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-');
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 64u);
}

using EventIdDeathTest = test::DataFolderTest;

TEST_F(EventIdDeathTest, AFailingSourceEndsTheProcess) {
  test::FakeRandom random;
  random.fail_with("no entropy");
  EXPECT_DEATH(new_event_id(random), "panic: OS random source");
}

}  // namespace
}  // namespace wendloft
