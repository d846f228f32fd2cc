#pragma once
// The Windows.Foundation shapes the backends use, declared in our own words
// from the runtime's metadata: a read-only vector, an asynchronous operation
// with its completion handler, and a rectangle. A parameterised interface's
// pointer arrives from the call that returns it, so only the completion
// handler (which we implement) needs its IID.
#include <windows.h>
#include <asyncinfo.h>
#include <inspectable.h>

namespace wendloft::platform::win32::abi {

struct Rect {
  float x, y, width, height;
};

// IVectorView<T>, T a runtime class's default interface pointer.
template <typename T>
struct IVectorView : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE IndexOf(T value, UINT32* index, boolean* found) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, T* items, UINT32* actual) = 0;
};

template <typename T>
struct IAsyncOperation;

// AsyncOperationCompletedHandler<T>: a delegate, so IUnknown-based.
template <typename T>
struct IAsyncOperationCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperation<T>* operation, AsyncStatus status) = 0;
};

template <typename T>
struct IAsyncOperation : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IAsyncOperationCompletedHandler<T>* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IAsyncOperationCompletedHandler<T>** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(T* results) = 0;
};

}  // namespace wendloft::platform::win32::abi
