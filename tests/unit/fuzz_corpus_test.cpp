#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "fuzz/fuzz_target.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

// Every fuzz target; each replays its committed seeds in every build.
const char* const kTargets[] = {"json_records", "tuning", "server_settings", "developer",  "state",
                                "queue",        "api_replies", "url_policy",  "signin_text"};

fs::path corpus_root() { return fs::path(WENDLOFT_SOURCE_DIR) / "tests" / "fuzz" / "corpus"; }

class FuzzCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzCorpus, ReplaysEverySeed) {
  const auto& all = fuzz::targets();
  const auto target = std::find_if(all.begin(), all.end(), [](const fuzz::Target& t) { return t.name == std::string(GetParam()); });
  ASSERT_NE(target, all.end()) << GetParam();
  std::size_t seeds = 0;
  for (const auto& entry : fs::directory_iterator(corpus_root() / GetParam())) {
    SCOPED_TRACE(entry.path().string());
    target->run(test::read_file(entry.path()));
    ++seeds;
  }
  EXPECT_GE(seeds, 3u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param); });

TEST(FuzzCorpusFolders, MatchTheTargetsOneForOne) {
  std::set<std::string> listed(std::begin(kTargets), std::end(kTargets));
  std::set<std::string> registered;
  for (const fuzz::Target& target : fuzz::targets()) registered.insert(target.name);
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(corpus_root())) folders.insert(entry.path().filename().string());
  EXPECT_EQ(registered, listed);
  EXPECT_EQ(folders, listed);
}

}  // namespace
}  // namespace wendloft
