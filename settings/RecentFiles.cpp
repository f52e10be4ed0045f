/*
 * Carries the recent files from run to run: the constructor loads them from the slots, Add and
 * Remove change only the list in memory, and the destructor stores it.
 */
#include "RecentFiles.h"

#include <algorithm>

namespace bowmend {

namespace {

bool IsRememberable(const std::string& path) {
    return !path.empty() && std::none_of(path.begin(), path.end(), [](char c) {
        // Unsigned, or the bytes of non-ASCII names could be negative and count as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

}  // namespace

TRecentFiles::TRecentFiles() {
    for (int i = 1; i <= Capacity; ++i) {
        FSlots.push_back(std::make_unique<TRegistryString>("RecentFile" + std::to_string(i), ""));
        // Skipped slots leave no gap: with only 1 and 3 filled, the list has two entries, stored
        // later in 1 and 2.
        const std::string& path = FSlots.back()->Value();
        // A hand-edited store may list a file twice; the first place counts.
        if (IsRememberable(path) && std::find(FFiles.begin(), FFiles.end(), path) == FFiles.end())
            FFiles.push_back(path);
    }
}

TRecentFiles::~TRecentFiles() {
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        const bool filled = i < FFiles.size();
        FSlots[i]->SetValue(filled ? FFiles[i] : std::string());
        FSlots[i]->SetDeleteOnFree(!filled);
    }
}

void TRecentFiles::Add(const std::string& path) {
    if (!IsRememberable(path)) return;
    Remove(path);
    FFiles.insert(FFiles.begin(), path);
    if (FFiles.size() > std::size_t{Capacity}) FFiles.resize(Capacity);
}

void TRecentFiles::Remove(const std::string& path) { std::erase(FFiles, path); }

}  // namespace bowmend
