#include <gtest/gtest.h>

#include "core/panic.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

using PanicTest = test::DeathTestDataFolder;

TEST_F(PanicTest, EndsTheProcessWithItsMessage) {
  EXPECT_DEATH(panic("OS random source"), "panic: OS random source");
  EXPECT_NE(log_text().find("panic OS random source\n"), std::string::npos);
}

}  // namespace
}  // namespace wendloft
