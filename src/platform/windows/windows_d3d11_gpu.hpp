#pragma once
// Direct3D 11 behind the platform's GPU interfaces: a device that makes
// B8G8R8A8 textures and shader-resource views, and its immediate context that
// copies between texture levels, generates mips and maps staging textures.
#include <d3d11.h>
#include <wrl/client.h>

#include "platform/display_capture.hpp"

namespace wendloft::platform::win32 {

using Microsoft::WRL::ComPtr;

// The device and its immediate context as the capture code uses them.
DeviceAndContext wrap_d3d11_device(ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context);

// A texture of the same device (a duplication's desktop image, say) as a GpuTexture.
std::shared_ptr<GpuTexture> wrap_d3d11_texture(ComPtr<ID3D11Texture2D> texture);

// The Direct3D device behind a wrapped device; null for any other kind.
ID3D11Device* d3d11_device_of(GpuDevice& device);

}  // namespace wendloft::platform::win32
