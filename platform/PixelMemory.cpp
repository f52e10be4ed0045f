#include "PixelMemory.h"

#include <cstdint>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace bowmend {

namespace {
// Below this a plain calloc is cheaper than a mapping (and sanitizers see it).
constexpr std::size_t MappedThreshold = std::size_t{4} << 20;
#ifndef _WIN32
constexpr std::size_t HugePage = std::size_t{2} << 20;

// The mapping's length of a block: whole pages, as the system maps and unmaps them.
std::size_t MappedLength(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
#endif
}  // namespace

void* AllocatePixelMemory(std::size_t bytes) noexcept {
    if (bytes == 0) bytes = 1;
    if (bytes < MappedThreshold) return std::calloc(1, bytes);
#ifdef _WIN32
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
#else
    // Map a little more so the block can start on a huge-page boundary, and give back
    // what lies before and after it. Both ends of what is given back must be whole
    // pages: the system refuses to unmap from the middle of one, and a tail left mapped
    // stays for the life of the process (under AddressSanitizer with its shadow pages,
    // 128 KB of resident memory a block).
    const std::size_t length = MappedLength(bytes);
    const std::size_t mapped = length + HugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::size_t tail = (start + mapped) - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#endif
}

void FreePixelMemory(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes < MappedThreshold) {
        std::free(block);
        return;
    }
#ifdef _WIN32
    VirtualFree(block, 0, MEM_RELEASE);
#else
    munmap(block, MappedLength(bytes));
#endif
}

}  // namespace bowmend
