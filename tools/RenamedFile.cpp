/*
 * Probes the temporary name, has the callback fill it and renames it over the target, which stays
 * untouched by any earlier failure.
 */
#include "RenamedFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Exceptions.h"

namespace bowmend::tools {

void WriteAndRename(const std::string& path,
                    const std::function<void(const std::string& temporary)>& write) {
    // A name beside the target keeps the rename within one directory; the process id separates
    // concurrent runs.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    if (std::FILE* probe = std::fopen(temporary.c_str(), "wb"))
        std::fclose(probe);
    else
        throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    try {
        write(temporary);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first, because remove may overwrite errno.
        const int error = errno;
        std::remove(temporary.c_str());
        throw EWriteError("Error writing file \"" + path + "\". " + std::strerror(error));
    }
}

}  // namespace bowmend::tools
