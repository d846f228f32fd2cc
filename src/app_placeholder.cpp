// Anchors the application library until the agent's own sources arrive.
namespace wendloft {
void app_library_anchor() {}
}  // namespace wendloft
