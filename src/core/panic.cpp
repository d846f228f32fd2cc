#include "core/panic.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/log/log.hpp"

namespace wendloft {

void panic(std::string_view message) {
  log_line("panic " + log_text(message));
  std::fprintf(stderr, "wendloft: panic: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace wendloft
