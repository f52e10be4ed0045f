/*
 * Plans each file of a batch, then refuses the plans whose result would land on another input or
 * on a result already accepted. All planning comes first, because an output may collide with an
 * input further down the list. TFileKeys gives inputs and outputs comparable keys, and the last
 * pass looks each output up in both maps. A planning failure is noted on its entry, so the paths
 * after it are still planned.
 */
#include "BatchPlan.h"

#include <filesystem>
#include <map>
#include <unordered_map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/InputFile.h"
#include "platform/PathRules.h"

namespace bowmend {

namespace {

// A bare file name leaves nothing, and "." then stands for the current directory.
std::string FolderOf(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const std::string folder = path.substr(0, path.size() - name.size());
    return folder.empty() ? "." : folder;
}

// Swaps ASCII letters only; a name without any comes back unchanged, which IgnoresCase takes as
// unfit for its test.
std::string SwapCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The device and inode of what path names, links followed; empty where nothing is.
// (Windows has no such numbers here: names are compared by their paths alone.)
std::string FileId(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return {};
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    // Inode numbers are unique only within one device, so the key needs both.
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
#endif
}

// Which names are one file: a key per name, equal for names of one file.
class TFileKeys {
public:
    // An existing file is keyed by identity, so hard links and symbolic links to it share a key. A
    // result not written yet is keyed by folder and name; the prefixes keep the two kinds from
    // matching by chance.
    std::string Of(const std::string& path) {
        if (const std::string id = FileId(path); !id.empty()) return "file " + id;
        const std::string folder = FolderOf(path);
        const TFolder& known = Folder(folder);
        const std::string name = ExtractFileName(path);
        return "name " + known.Key + "/" + (known.IgnoresCase ? LowerCaseAscii(name) : name);
    }

private:
    struct TFolder {
        std::string Key;
        bool IgnoresCase = false;
    };

    // Remembers each spelling of a folder, so its entries are examined once. The returned
    // reference stays valid because a std::map does not move its elements when others are added.
    const TFolder& Folder(const std::string& folder) {
        const auto found = FFolders.find(folder);
        if (found != FFolders.end()) return found->second;
        TFolder known;
        const std::string id = FileId(folder);
        std::error_code error;
        known.Key = !id.empty() ? "folder " + id
                                : std::filesystem::weakly_canonical(
                                      std::filesystem::absolute(NativePath(folder), error), error)
                                      .lexically_normal()
                                      .string();
        known.IgnoresCase = !id.empty() && IgnoresCase(folder);
        return FFolders.emplace(folder, std::move(known)).first->second;
    }

    // Whether the folder tells names apart by case: the first of its entries whose name
    // has letters, named with every letter's case swapped, is that entry or nothing.
    static bool IgnoresCase(const std::string& folder) {
        namespace fs = std::filesystem;
        std::error_code error;
        int looked = 0;
        for (fs::directory_iterator it(NativePath(folder), error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            const std::string swapped = SwapCase(name);
            if (swapped == name) {
                // Names without letters decide nothing; after 64 of them the search ends and the
                // folder counts as one that respects case.
                if (++looked == 64) break;
                continue;
            }
            std::error_code same;
            // Where case is ignored, A.jpg and a.JPG reach the same entry. A swapped name that is
            // missing, or is a different file, gives false.
            return fs::equivalent(it->path(), it->path().parent_path() / swapped, same) && !same;
        }
        return false;
    }

    std::map<std::string, TFolder> FFolders;
};

// The file a path reads: a dataset's container, else the path itself.
const std::string& InputFileOf(const TBatchEntry& entry, const std::string& path) {
    // An entry whose planning failed has no dataset to ask, but its path still counts as an input
    // that must not be replaced.
    return entry.Plan && entry.Plan->Dataset ? entry.Plan->Dataset->Container : path;
}

// The reason has to be a string of its own: callers build it from the plan's output, which is
// destroyed by the reset here.
void Refuse(TBatchEntry& entry, const std::string& why) {
    entry.Plan.reset();
    entry.Error = why;
    entry.ErrorKind = TErrorKind::Output;
    entry.Conflict = true;
}

}  // namespace

std::vector<TBatchEntry> PlanBatch(const std::vector<std::string>& paths,
                                   const TJobOptions& options, std::size_t keepOpen) {
    std::vector<TBatchEntry> entries(paths.size());
    std::size_t open = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        TBatchEntry& entry = entries[i];
        try {
            entry.Plan = PlanFile(paths[i], options);
            // Only successful plans are counted, as PlanFile throws before the increment. With
            // keepOpen 2 and the second of four paths failing, the first and third stay open and
            // the fourth is let go.
            if (open++ >= keepOpen) entry.Plan->File.reset();
        } catch (const Exception& e) {
            entry.Error = e.what();
            entry.ErrorKind = e.Kind();
        } catch (const std::exception& e) {
            // ErrorKind keeps its default, Internal, since a plain std::exception carries no kind.
            entry.Error = e.what();
        }
    }
    TFileKeys keys;
    std::unordered_map<std::string, std::size_t> inputs, outputs;
    // Every input must be in the map before the first output is looked up. Where a file is named
    // twice, emplace keeps the first index.
    for (std::size_t i = 0; i < paths.size(); ++i)
        inputs.emplace(keys.Of(InputFileOf(entries[i], paths[i])), i);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        TBatchEntry& entry = entries[i];
        if (!entry.Plan) continue;
        const std::string& output = entry.Plan->Output;
        const std::string key = keys.Of(output);
        // The index test exempts an output that is its own input. A refused output is never
        // registered, so it cannot block a later file.
        if (const auto input = inputs.find(key); input != inputs.end() && input->second != i)
            Refuse(entry, "its result " + output + " would replace " + paths[input->second] +
                              ", another input of this run; rename one of them");
        else if (const auto earlier = outputs.find(key); earlier != outputs.end())
            Refuse(entry, "its result " + output + " would replace the result of " +
                              paths[earlier->second] + "; rename one of them");
        else
            outputs.emplace(key, i);
    }
    return entries;
}

}  // namespace bowmend
