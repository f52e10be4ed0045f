/*
 * Keeps one table for the whole process that maps file extensions to image classes and their
 * factories. Registration and lookup both lower-case the extension and hold the lock while they
 * use the list.
 */
#include "GraphicClasses.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace bowmend {

namespace {

std::string Lower(std::string s) {
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct TRegistry {
    std::mutex Lock;
    std::vector<TGraphicClass> Classes;
};

TRegistry& Registry() {
    // Built on first use, so registering during static initialisation works in any order.
    static TRegistry registry;
    return registry;
}

}  // namespace

void RegisterFileFormat(const std::string& extension, const std::string& description,
                        TGraphicFactory create) {
    auto& registry = Registry();
    std::lock_guard guard(registry.Lock);
    const std::string ext = Lower(extension);
    // A second registration of an extension replaces the first.
    std::erase_if(registry.Classes, [&](const TGraphicClass& c) { return c.Extension == ext; });
    registry.Classes.push_back({ext, description, std::move(create)});
}

const TGraphicClass* GraphicClassForFile(const std::string& fileName) {
    // Stopping at separators too keeps a dot in a folder name from counting: "a.b/c" has no
    // extension.
    const auto dot = fileName.find_last_of("./\\");
    if (dot == std::string::npos || fileName[dot] != '.') return nullptr;
    const std::string ext = Lower(fileName.substr(dot + 1));
    auto& registry = Registry();
    std::lock_guard guard(registry.Lock);
    for (const auto& c : registry.Classes)
        if (c.Extension == ext) return &c;
    return nullptr;
}

}  // namespace bowmend
