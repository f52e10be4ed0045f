#pragma once
// The generators' files appear whole or not at all: written under a temporary name
// beside the target and renamed over it once complete.

#include <functional>
#include <string>

namespace bowmend::tools {

// Calls write with the temporary name. Raises EFCreateError when that cannot be made and
// EWriteError when the rename fails; whatever write raises passes on, the file removed.
void WriteAndRename(const std::string& path,
                    const std::function<void(const std::string& temporary)>& write);

}  // namespace bowmend::tools
