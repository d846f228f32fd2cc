#include "agent/process_roles.hpp"

#include "platform/environment.hpp"

namespace wendloft {

std::string exe_path_text() { return platform::executable_path(); }

}  // namespace wendloft
