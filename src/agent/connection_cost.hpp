#pragma once
// Whether the current connection is metered, for the status page.
namespace wendloft {

bool connection_metered();

}  // namespace wendloft
