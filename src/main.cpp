// The one executable of the program.
#include "core/log/log.hpp"
#include "core/version.hpp"

int main() {
  wendloft::log_line_owned(std::string("agent-start version=") + wendloft::APP_VERSION);
  return 0;
}
