#pragma once
// The user's registry entries an agent start writes and the uninstall run
// removes (HKEY_CURRENT_USER: the Run values "Wendloft" and "Tessarn", the
// "wendloft" URL scheme's values), read as they stand. The user's registry is
// the whole Wine session's: a test that changes them puts them back as it found
// them (a Run value left behind would start that program with the next session).
#include <optional>
#include <string>

namespace wendloft::test {

struct AgentRegistryEntries {
  std::optional<std::string> run;              // Run "Wendloft"
  std::optional<std::string> old_run;          // Run "Tessarn"
  std::optional<std::string> scheme;           // Classes\wendloft (default)
  std::optional<std::string> scheme_protocol;  // Classes\wendloft "URL Protocol"
  std::optional<std::string> icon;             // Classes\wendloft\DefaultIcon (default)
  std::optional<std::string> command;          // Classes\wendloft\shell\open\command (default)
  bool operator==(const AgentRegistryEntries&) const = default;
};

AgentRegistryEntries read_agent_registry_entries();

// Puts the values back as read when made; the scheme key goes when it held none.
class AgentRegistryEntriesKept {
 public:
  AgentRegistryEntriesKept() : kept_(read_agent_registry_entries()) {}
  ~AgentRegistryEntriesKept();
  AgentRegistryEntriesKept(const AgentRegistryEntriesKept&) = delete;
  AgentRegistryEntriesKept& operator=(const AgentRegistryEntriesKept&) = delete;

 private:
  AgentRegistryEntries kept_;
};

}  // namespace wendloft::test
