#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <unistd.h>

#include "core/log/log.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

using LogTest = test::DataFolderTest;

TEST_F(LogTest, WritesTimestampPidAndMessage) {
  log_line("agent-start version=0.3.2");
  log_line_owned(std::string("scan-paused"));
  const std::string text = log_text();
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(\d+)\] agent-start version=0\.3\.2\n)"
                        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[\d+\] scan-paused\n)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(text, match, line)) << text;
  EXPECT_EQ(match[1].str(), std::to_string(::getpid()));
}

TEST_F(LogTest, RotatesOnlyAboveTheLimit) {
  const auto log = data() / "wendloft.log";
  const auto older = data() / "wendloft.log.1";
  std::filesystem::create_directories(data());
  test::write_file(older, "previous generation\n");

  test::write_file(log, std::string(LOG_ROTATE_BYTES, 'a'));
  log_line("at-limit");
  EXPECT_GT(std::filesystem::file_size(log), LOG_ROTATE_BYTES);
  EXPECT_EQ(test::read_file(older), "previous generation\n");

  test::write_file(log, std::string(LOG_ROTATE_BYTES + 1, 'b'));
  log_line("over-limit");
  EXPECT_EQ(std::filesystem::file_size(older), LOG_ROTATE_BYTES + 1);
  const std::string fresh = log_text();
  EXPECT_NE(fresh.find("over-limit\n"), std::string::npos);
  EXPECT_LT(fresh.size(), 100u);
}

TEST_F(LogTest, ConcurrentLinesStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) log_line("line thread=" + std::to_string(t));
    });
  for (auto& thread : threads) thread.join();
  std::istringstream lines(log_text());
  std::string line;
  int count = 0;
  const std::regex shape(R"(\S+ \[\d+\] line thread=\d)");
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
  }
  EXPECT_EQ(count, 400);
}

TEST_F(LogTest, UnwritableFolderDropsTheLineQuietly) {
  std::filesystem::create_directories(data());
  std::filesystem::create_directory(data() / "wendloft.log");  // a folder where the file belongs
  log_line("lost");
  EXPECT_TRUE(std::filesystem::is_directory(data() / "wendloft.log"));
}

TEST(LogText, EscapesWhatCouldForgeALine) {
  EXPECT_EQ(log_text("plain text é"), "plain text é");
  EXPECT_EQ(log_text("a\nb\r\x01\x7f"), "a\\x0ab\\x0d\\x01\\x7f");
  EXPECT_EQ(log_text("back\\slash"), "back\\\\slash");
  // C1 controls (a terminal runs "\u009b" as CSI), the line and paragraph separators
  // and bytes that are not UTF-8 are escaped byte by byte, as the error text does.
  EXPECT_EQ(log_text("\u009b2Jx\u0085y\u2028z\u2029"), "\\xc2\\x9b2Jx\\xc2\\x85y\\xe2\\x80\\xa8z\\xe2\\x80\\xa9");
  EXPECT_EQ(log_text("a\xff\xc2" "b\u00a0\u2027"), "a\\xff\\xc2b\u00a0\u2027");
  EXPECT_EQ(log_text("x\n2026-01-01T00:00:00.000Z [1] forged").find('\n'), std::string::npos);
}

}  // namespace
}  // namespace wendloft
