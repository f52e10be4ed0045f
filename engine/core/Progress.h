#pragma once

#include <functional>

namespace bowmend {

// Position and maximum of a progress display, reported in order.
using TProgress = std::function<void(int position, int maximum)>;

}  // namespace bowmend
