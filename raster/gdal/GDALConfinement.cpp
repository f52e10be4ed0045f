#include "GDALConfinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace bowmend::gdal {

namespace {

// Rights of later kernels than the headers may know.
constexpr std::uint64_t Truncate = 1ULL << 14;                        // version 3
constexpr std::uint64_t NetBind = 1ULL << 0, NetConnect = 1ULL << 1;  // version 4

constexpr std::uint64_t ReadFile = LANDLOCK_ACCESS_FS_READ_FILE;

// The process's own memory map, which a sanitizer's report of the reader reads to name
// the code: no file's data, and the guard on the open calls refuses it to the libraries.
const char* const OwnPlaces[] = {"/proc/self/maps"};

struct TRulesetAttributes {
    std::uint64_t HandledFs;
    std::uint64_t HandledNet;
};

int Version() {
    const long version =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : static_cast<int>(version);
}

std::uint64_t HandledFs(int version) {
    std::uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (version >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3) rights |= Truncate;
    return rights;
}

// A path that is not there is left out.
void AllowReading(int ruleset, const char* path) {
    const int handle = ::open(path, O_PATH | O_CLOEXEC);
    if (handle < 0) return;
    landlock_path_beneath_attr rule{ReadFile, handle};
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(handle);
}

}  // namespace

bool ConfineTo(const std::vector<std::string>& named) {
    const int version = Version();
    if (version < 1) return false;
    TRulesetAttributes attributes{HandledFs(version), version >= 4 ? NetBind | NetConnect : 0};
    const std::size_t size = version >= 4 ? sizeof attributes : sizeof attributes.HandledFs;
    const int ruleset =
        static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0) return false;
    for (const char* place : OwnPlaces) AllowReading(ruleset, place);
    for (const std::string& file : named) AllowReading(ruleset, file.c_str());
    const bool confined = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return confined;
}

}  // namespace bowmend::gdal
