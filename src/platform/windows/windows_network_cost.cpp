// Whether the connection is metered: NetworkInformation's Internet connection
// profile, its connection cost and that cost's type (fixed or variable means
// metered). No profile or any failed call reads as not metered.
#include "platform/windows/windows_network_cost.hpp"

#include "platform/network_cost.hpp"

namespace wendloft::platform {

namespace {

using win32::ComPtr;
using win32::NetworkCostType;

// The Windows.Networking.Connectivity interfaces called, in the runtime's method order.
struct IConnectionCost : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_NetworkCostType(NetworkCostType* type) = 0;
};

struct IConnectionProfile : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_ProfileName(HSTRING* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNetworkConnectivityLevel(INT32* level) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNetworkNames(IInspectable** names) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectionCost(IConnectionCost** cost) = 0;
};

struct INetworkInformationStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetConnectionProfiles(IInspectable** profiles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInternetConnectionProfile(IConnectionProfile** profile) = 0;
};

constexpr IID IID_NetworkInformationStatics = {
    0x5074f851, 0x950d, 0x4165, {0x9c, 0x15, 0x36, 0x56, 0x19, 0x48, 0x1e, 0xea}};
constexpr wchar_t kNetworkInformationClass[] = L"Windows.Networking.Connectivity.NetworkInformation";

class WinRtNetworkCost final : public NetworkCost {
 public:
  bool is_metered_connection() override {
    const auto type = win32::internet_cost_type();
    return type && *type && (**type == NetworkCostType::fixed || **type == NetworkCostType::variable);
  }
};

}  // namespace

namespace win32 {

std::expected<std::optional<NetworkCostType>, WinRtError> internet_cost_type() {
  const ApartmentScope apartment;
  auto statics = activation_factory<INetworkInformationStatics>(kNetworkInformationClass, IID_NetworkInformationStatics);
  if (!statics) return std::unexpected(statics.error());
  ComPtr<IConnectionProfile> profile;
  if (const HRESULT result = (*statics)->GetInternetConnectionProfile(&profile); FAILED(result)) {
    return std::unexpected(winrt_error(result));
  }
  if (!profile) return std::optional<NetworkCostType>();
  ComPtr<IConnectionCost> cost;
  NetworkCostType type = NetworkCostType::unknown;
  if (HRESULT result = profile->GetConnectionCost(&cost); FAILED(result) || FAILED(result = cost->get_NetworkCostType(&type))) {
    return std::unexpected(winrt_error(result));
  }
  return type;
}

}  // namespace win32

std::unique_ptr<NetworkCost> open_network_cost() { return std::make_unique<WinRtNetworkCost>(); }

}  // namespace wendloft::platform
