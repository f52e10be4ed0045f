#pragma once
// What the window model asks of whatever draws it: a toolkit's widgets or the system's
// own windows. The model calls these on the thread its commands run on, which is the
// face's own; names and texts are UTF-8.

#include <optional>
#include <string>
#include <vector>

#include "raster/image/ExtBitmap.h"

namespace bowmend {

// How a message is shown: a note, a warning that offers a way on, or a failure.
enum class TMessageKind { Information, Warning, Error };

// One entry of a file dialog's type list: "JPEG image" with {"*.jpg", "*.jpeg"}.
struct TFileFilter {
    std::string Name;
    std::vector<std::string> Patterns;
};

struct TSaveQuestion {
    std::string Suggested;             // empty: no name is suggested
    std::vector<TFileFilter> Filters;  // the formats a result can be written in
    int Current = -1;                  // the filter of the suggested name; -1: none
    bool Samples = false;              // a science file's samples, not a picture
};

struct TSavePlace {
    std::string Path;  // empty: cancelled
    int Format = -1;   // the filter picked, an index into TSaveQuestion::Filters
};

// The correction's controls and which commands can be given.
struct TWindowControls {
    int ClassIndex = 0;  // into ResolutionClasses; -1: no class
    int Phase = 0;
    bool Geometry = false;
    bool Nearest = false;
    bool CanSaveAs = false;       // a result of the file shown exists
    bool CanChooseBands = false;  // science samples are shown
};

struct TWindowCaptions {
    std::string Title;  // the window's caption
    // The result no longer matches the settings shown, or is another file's.
    bool ResultStale = false;
    // The file whose result the result view still shows; empty: the file shown.
    std::string EarlierResultName;
};

// The parts of the status line the model knows, in the order they are shown; empty
// parts are left out. The face adds its own (the pixel under the pointer, the zoom,
// what the views show) between them.
struct TWindowStatus {
    std::string Size;           // "No image", "W x H", with the result's and the bands
    std::string ClassAndPhase;  // "1km, phase 3", ", nearest samples"
    std::string Offer;          // what Detect found or the pixels show
    std::string Stale;          // "result out of date: Preview or Process"
    std::string Choice;         // "loaded as ..."
    std::string Warning;        // what reading the file found wrong with it
};

class IWindowFace {
public:
    virtual ~IWindowFace() = default;

    // The two pictures changed (contents, size or both); the same objects every time.
    virtual void ShowImages(const TExtBitmap& source, const TExtBitmap& result) = 0;
    virtual void SetControls(const TWindowControls& controls) = 0;
    virtual void SetCaptions(const TWindowCaptions& captions) = 0;
    virtual void SetStatus(const TWindowStatus& status) = 0;
    // How far a correction has come; called often during a run.
    virtual void SetProgress(int position, int maximum) = 0;
    // Nested pairs: busy from the first true to the last false.
    virtual void SetBusy(bool busy) = 0;

    virtual void Say(const std::string& text, TMessageKind kind) = 0;

    // A file to open, starting in folder; empty when cancelled.
    virtual std::string AskOpenFileName(const std::string& folder,
                                        const std::vector<TFileFilter>& filters) = 0;
    virtual TSavePlace AskSaveFileName(const TSaveQuestion& question) = 0;
    // One of choices (the datasets a file holds), offering current first; -1: cancelled.
    virtual int AskChoice(const std::string& file, const std::vector<std::string>& choices,
                          int current) = 0;
    // A JPEG quality from 1 to 100; none when cancelled.
    virtual std::optional<int> AskJpegQuality(int suggested) = 0;
    virtual bool AskYesNo(const std::string& question) = 0;

    // The user's own pictures folder, made if missing: where the installed sample's
    // result goes.
    virtual std::string PicturesFolder() = 0;
};

}  // namespace bowmend
