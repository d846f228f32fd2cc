// Direct3D 11 textures, views and the immediate context for display capture.
// Every texture is B8G8R8A8_UNORM, one sample, array size 1, so a level's
// subresource index is the level itself.
#include "platform/windows/windows_d3d11_gpu.hpp"

#include "platform/windows/windows_hresult.hpp"

namespace wendloft::platform::win32 {

namespace {

class D3D11Texture final : public GpuTexture {
 public:
  explicit D3D11Texture(ComPtr<ID3D11Texture2D> texture) : texture_(std::move(texture)) {}

  TextureDescription description() const override {
    D3D11_TEXTURE2D_DESC native{};
    texture_->GetDesc(&native);
    TextureDescription description;
    description.width = native.Width;
    description.height = native.Height;
    description.mip_levels = native.MipLevels;
    description.usage = native.Usage == D3D11_USAGE_STAGING ? TextureUsage::staging : TextureUsage::gpu_only;
    description.bind_shader_resource = (native.BindFlags & D3D11_BIND_SHADER_RESOURCE) != 0;
    description.bind_render_target = (native.BindFlags & D3D11_BIND_RENDER_TARGET) != 0;
    description.cpu_read = (native.CPUAccessFlags & D3D11_CPU_ACCESS_READ) != 0;
    description.generate_mips = (native.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) != 0;
    return description;
  }

  ID3D11Texture2D* native() const { return texture_.Get(); }

 private:
  ComPtr<ID3D11Texture2D> texture_;
};

class D3D11View final : public ShaderResourceView {
 public:
  explicit D3D11View(ComPtr<ID3D11ShaderResourceView> view) : view_(std::move(view)) {}
  ID3D11ShaderResourceView* native() const { return view_.Get(); }

 private:
  ComPtr<ID3D11ShaderResourceView> view_;
};

UINT flag_if(bool wanted, UINT flag) { return wanted ? flag : 0u; }

ID3D11Texture2D* native_texture(GpuTexture& texture) { return dynamic_cast<D3D11Texture&>(texture).native(); }

class D3D11Device final : public GpuDevice {
 public:
  explicit D3D11Device(ComPtr<ID3D11Device> device) : device_(std::move(device)) {}

  std::expected<std::shared_ptr<GpuTexture>, DisplayError> create_texture(
      const TextureDescription& description) override {
    D3D11_TEXTURE2D_DESC native{};
    native.Width = description.width;
    native.Height = description.height;
    native.MipLevels = description.mip_levels;
    native.ArraySize = 1;
    native.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    native.SampleDesc = {1, 0};
    native.Usage = description.usage == TextureUsage::staging ? D3D11_USAGE_STAGING : D3D11_USAGE_DEFAULT;
    native.BindFlags = flag_if(description.bind_shader_resource, D3D11_BIND_SHADER_RESOURCE) |
                       flag_if(description.bind_render_target, D3D11_BIND_RENDER_TARGET);
    native.CPUAccessFlags = flag_if(description.cpu_read, D3D11_CPU_ACCESS_READ);
    native.MiscFlags = flag_if(description.generate_mips, D3D11_RESOURCE_MISC_GENERATE_MIPS);
    ComPtr<ID3D11Texture2D> texture;
    const HRESULT result = device_->CreateTexture2D(&native, nullptr, &texture);
    if (FAILED(result)) return std::unexpected(DisplayError{hresult_text(result)});
    return std::make_shared<D3D11Texture>(std::move(texture));
  }

  std::expected<std::shared_ptr<ShaderResourceView>, DisplayError> create_shader_resource_view(
      const std::shared_ptr<GpuTexture>& texture) override {
    auto* wrapped = dynamic_cast<D3D11Texture*>(texture.get());
    if (wrapped == nullptr) return std::unexpected(DisplayError{"the texture belongs to another device"});
    ComPtr<ID3D11ShaderResourceView> view;
    const HRESULT result = device_->CreateShaderResourceView(wrapped->native(), nullptr, &view);
    if (FAILED(result)) return std::unexpected(DisplayError{hresult_text(result)});
    return std::make_shared<D3D11View>(std::move(view));
  }

  ID3D11Device* native() const { return device_.Get(); }

 private:
  ComPtr<ID3D11Device> device_;
};

class D3D11Context final : public GpuContext {
 public:
  explicit D3D11Context(ComPtr<ID3D11DeviceContext> context) : context_(std::move(context)) {}

  void copy_subresource_region(GpuTexture& destination, std::uint32_t destination_level, std::uint32_t x,
                               std::uint32_t y, GpuTexture& source, std::uint32_t source_level,
                               const std::optional<TextureBox>& box) override {
    D3D11_BOX native{};
    if (box) native = D3D11_BOX{box->left, box->top, 0, box->right, box->bottom, 1};
    context_->CopySubresourceRegion(native_texture(destination), destination_level, x, y, 0,
                                    native_texture(source), source_level, box ? &native : nullptr);
  }

  void generate_mips(ShaderResourceView& view) override {
    context_->GenerateMips(dynamic_cast<D3D11View&>(view).native());
  }

  std::expected<MappedTexture, DisplayError> map_read(GpuTexture& staging) override {
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const HRESULT result = context_->Map(native_texture(staging), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(result)) return std::unexpected(DisplayError{hresult_text(result)});
    return MappedTexture{static_cast<const std::uint8_t*>(mapped.pData), mapped.RowPitch};
  }

  void unmap(GpuTexture& staging) override { context_->Unmap(native_texture(staging), 0); }

  void flush() override { context_->Flush(); }

 private:
  ComPtr<ID3D11DeviceContext> context_;
};

}  // namespace

DeviceAndContext wrap_d3d11_device(ComPtr<ID3D11Device> device, ComPtr<ID3D11DeviceContext> context) {
  return DeviceAndContext{std::make_shared<D3D11Device>(std::move(device)),
                          std::make_shared<D3D11Context>(std::move(context))};
}

std::shared_ptr<GpuTexture> wrap_d3d11_texture(ComPtr<ID3D11Texture2D> texture) {
  return std::make_shared<D3D11Texture>(std::move(texture));
}

ID3D11Device* d3d11_device_of(GpuDevice& device) {
  auto* wrapped = dynamic_cast<D3D11Device*>(&device);
  return wrapped != nullptr ? wrapped->native() : nullptr;
}

}  // namespace wendloft::platform::win32
