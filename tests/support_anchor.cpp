// Anchors the test-support library while it holds headers only.
namespace wendloft::test {
void support_library_anchor() {}
}  // namespace wendloft::test
