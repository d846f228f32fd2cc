#pragma once
// A COM callback object of our own: one IUnknown-based interface whose only
// method, Invoke, runs a function. Reference-counted across threads, answering
// IUnknown, its own interface and the agile marker (it may run on any thread).
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <functional>

namespace wendloft::platform::win32 {

inline constexpr IID kAgileObjectIid = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

template <typename Interface, typename... Arguments>
class ComHandler final : public Interface {
 public:
  using Body = std::function<HRESULT(Arguments...)>;

  // A new handler with one reference, which the caller owns.
  static ComHandler* create(const IID& iid, Body body) { return new ComHandler(iid, std::move(body)); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == iid_ || iid == kAgileObjectIid) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return body_(arguments...); }

 private:
  ComHandler(const IID& iid, Body body) : iid_(iid), body_(std::move(body)) {}

  std::atomic<ULONG> references_{1};
  IID iid_;
  Body body_;
};

}  // namespace wendloft::platform::win32
