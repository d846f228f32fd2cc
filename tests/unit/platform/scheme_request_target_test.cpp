// What the settings page's web host sees of a scheme request's address, on
// either web view's origin.
#include <gtest/gtest.h>

#include "platform/settings_window.hpp"

namespace {

TEST(SchemeRequestTarget, KeepsPathAndQueryAndDropsOriginAndFragment) {
  struct Case {
    const char* uri;
    const char* target;
  };
  for (const Case& c : {
           Case{"tessarn://localhost/", "/"},
           Case{"tessarn://localhost", "/"},
           Case{"http://tessarn.localhost/api/local/status?dev=1", "/api/local/status?dev=1"},
           Case{"http://tessarn.localhost?x=1", "/?x=1"},
           Case{"http://tessarn.localhost/app.js#top", "/app.js"},
           Case{"http://tessarn.localhost#reports", "/"},
           Case{"/already/a/path?q", "/already/a/path?q"},
       }) {
    EXPECT_EQ(wendloft::platform::scheme_request_target(c.uri), c.target) << c.uri;
  }
}

}  // namespace
