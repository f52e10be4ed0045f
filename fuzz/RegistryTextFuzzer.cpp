// Any bytes in a settings file must parse without a crash, hang or runaway allocation,
// and whatever values come out must survive being written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RegistryText.h"

namespace {

constexpr std::string_view Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\bowmend";

bool Same(const std::vector<bowmend::registry::TRegValue>& a,
          const std::vector<bowmend::registry::TRegValue>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].Data != b[i].Data) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bowmend::registry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto values = ParseRegText(text, Section);
    for (const auto& value : values) {
        if (!IsStorableName(value.Name)) std::abort();
        (void)DwordOf(value.Data);
    }
    if (!Same(ParseRegText(FormatRegText(Section, values), Section), values)) std::abort();
    return 0;
}
