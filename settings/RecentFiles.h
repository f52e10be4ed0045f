#pragma once
// The files opened last, newest first, kept between runs in the string values
// "RecentFile1" to "RecentFile6" under the program's key. Read once when created and
// written once when destroyed, like every other setting.

#include <memory>
#include <string>
#include <vector>

#include "RegistryVariables.h"

namespace bowmend {

class TRecentFiles {
public:
    static constexpr int Capacity = 6;

    TRecentFiles();
    // Stores the list; the values of slots the list no longer fills are removed.
    ~TRecentFiles();
    TRecentFiles(const TRecentFiles&) = delete;
    TRecentFiles& operator=(const TRecentFiles&) = delete;

    const std::vector<std::string>& Files() const { return FFiles; }
    // Puts path first; a path already listed moves there. A name with a line break or
    // another control character is no name anyone would pick again and is not kept.
    void Add(const std::string& path);
    void Remove(const std::string& path);

private:
    std::vector<std::unique_ptr<TRegistryString>> FSlots;
    std::vector<std::string> FFiles;
};

}  // namespace bowmend
