#include "core/window/running_window.hpp"

#include <gtest/gtest.h>

#include "support/fake_process_images.hpp"
#include "support/fake_top_level_windows.hpp"

namespace wendloft {
namespace {

TEST(FindRunningWindowTest, TakesTheFirstWendloftWindowOfAProcessWithTheSameStem) {
  test::FakeTopLevelWindows windows;
  test::FakeProcessImages images;
  windows.by_title["Wendloft"] = {{11, std::nullopt}, {12, 200u}, {13, 300u}, {14, 400u}, {15, 500u}};
  images.set(200, "/opt/other/notwendloft");  // another program's window of that title
  images.set(400, "/home/u/build/WENDLOFT.bin");
  images.set(500, "/usr/bin/wendloft");
  // 11 tells no process; 300 cannot be queried.
  EXPECT_EQ(find_running_window(windows, images, "/usr/local/bin/wendloft.exe"), 14u);
  EXPECT_TRUE(windows.raised.empty() && windows.closed.empty());
}

TEST(FindRunningWindowTest, NothingWithoutAMatchOrAnOwnPath) {
  test::FakeTopLevelWindows windows;
  test::FakeProcessImages images;
  windows.by_title["Wendloft"] = {{12, 200u}};
  windows.by_title["Wendloft settings"] = {{13, 300u}};
  images.set(200, "/opt/other/tool");
  images.set(300, "/usr/bin/wendloft");
  EXPECT_EQ(find_running_window(windows, images, "/usr/bin/wendloft"), std::nullopt);
  images.set(200, "/usr/bin/wendloft");
  EXPECT_EQ(find_running_window(windows, images, ""), std::nullopt);
  EXPECT_EQ(find_running_window(windows, images, "/usr/bin/wendloft"), 12u);
}

}  // namespace
}  // namespace wendloft
