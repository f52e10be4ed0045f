// The reader's own open and fopen, in front of the C library's: every file the
// libraries open for a dataset passes GDALFileGuard first. Linked into the reader
// program only, whose symbols the libraries bind to before the C library's.

#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>

#include <cerrno>

#include "GDALFileGuard.h"

namespace {

using namespace bowmend::gdal;

// Finds the definition after this program's own, which is the C library's. Calling the name
// directly would come back to the guard and recurse without end. F must match the function's real
// signature, as nothing checks it.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The mode argument is there only when a file may be made.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Looks to the caller like an ordinary denied open, so the libraries take their usual error path.
int Refuse() {
    errno = EACCES;
    return -1;
}

FILE* RefuseStream() {
    errno = EACCES;
    return nullptr;
}

}  // namespace

extern "C" {

// The name serves both as the function defined and as the one looked up, so open64 goes on to
// open64. The lookup is done once, on the first call. The mode is passed on even when it is 0, as
// the C library reads it only when a file may be made.
#define BOWMEND_GUARD_OPEN(name)                                     \
    int name(const char* path, int flags, ...) {                     \
        va_list arguments;                                           \
        va_start(arguments, flags);                                  \
        const mode_t mode = ModeOf(flags, arguments);                \
        va_end(arguments);                                           \
        using TOpen = int (*)(const char*, int, ...);                \
        static const TOpen next = Next<TOpen>(#name);                \
        if (!guard::MayOpen(AT_FDCWD, path, flags)) return Refuse(); \
        return next(path, flags, mode);                              \
    }

// The guard gets the same folder as the real call, so both resolve a relative path from the same
// place.
#define BOWMEND_GUARD_OPENAT(name)                                 \
    int name(int folder, const char* path, int flags, ...) {       \
        va_list arguments;                                         \
        va_start(arguments, flags);                                \
        const mode_t mode = ModeOf(flags, arguments);              \
        va_end(arguments);                                         \
        using TOpenAt = int (*)(int, const char*, int, ...);       \
        static const TOpenAt next = Next<TOpenAt>(#name);          \
        if (!guard::MayOpen(folder, path, flags)) return Refuse(); \
        return next(folder, path, flags, mode);                    \
    }

#define BOWMEND_GUARD_FOPEN(name)                               \
    FILE* name(const char* path, const char* mode) {            \
        using TFopen = FILE* (*)(const char*, const char*);     \
        static const TFopen next = Next<TFopen>(#name);         \
        if (!guard::MayOpen(path, mode)) return RefuseStream(); \
        return next(path, mode);                                \
    }

// Libraries bind to whichever variant they were built with, so each name needs its own guard.
BOWMEND_GUARD_OPEN(open)
BOWMEND_GUARD_OPEN(open64)
BOWMEND_GUARD_OPENAT(openat)
BOWMEND_GUARD_OPENAT(openat64)
BOWMEND_GUARD_FOPEN(fopen)
BOWMEND_GUARD_FOPEN(fopen64)

// What _FORTIFY_SOURCE builds of the libraries call instead.
int __open_2(const char* path, int flags) { return open(path, flags); }
// Calls the guarded function above, not the C library's, so the check applies here too.
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) { return openat64(folder, path, flags); }

// Written out because the macro for fopen has no place for the stream.
FILE* freopen(const char* path, const char* mode, FILE* stream) {
    using TFreopen = FILE* (*)(const char*, const char*, FILE*);
    static const TFreopen next = Next<TFreopen>("freopen");
    // The check comes before the real call, so a refused path never reaches the C library.
    if (!guard::MayOpen(path, mode)) return RefuseStream();
    return next(path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    // Shares the check and the lookup of freopen above.
    return freopen(path, mode, stream);
}
}
