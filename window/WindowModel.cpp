// The model's state, the controls as the user sets them, and what the face is told.

#include "WindowModel.h"

#include <algorithm>
#include <exception>

#include "settings/RecentFiles.h"
#include "settings/RegistryVariables.h"

namespace bowmend {

// Sets up the model's two pictures, takes the controls the user moves and tells the face what
// changed. A setter whose value has a range first brings it into that range; each returns if the
// value equals the stored one, and otherwise stores it and calls StateChanged, which sends the
// controls, captions and status built from FState. PicturesChanged hands over both pictures before
// doing the same.
TWindowModel::TWindowModel(IWindowFace& face)
    : FFace(face),
      FOwnSource(std::make_unique<TExtBitmap>()),
      FOwnResult(std::make_unique<TExtBitmap>()),
      FSource(FOwnSource.get()),
      FResult(FOwnResult.get()) {
    FResult->SetPixelFormat(TPixelFormat::pf24bit);
    FResult->SetBrushColor(clBlack);
    FState.Controls.Phase = DefaultPhase;
}

TWindowModel::TWindowModel(IWindowFace& face, TExtBitmap& source, TExtBitmap& result)
    : FFace(face), FSource(&source), FResult(&result) {
    FResult->SetPixelFormat(TPixelFormat::pf24bit);
    FResult->SetBrushColor(clBlack);
    FState.Controls.Phase = DefaultPhase;
}

TWindowModel::~TWindowModel() { SaveSettings(); }

// Only exceptions derived from std::exception are caught here, and what the command had already
// changed in FState stays changed.
void TWindowModel::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        FFace.Say(error.what(), TMessageKind::Error);
    }
}

void TWindowModel::SetClassIndex(int index) {
    // An index without a resolution becomes -1 before the comparison, so a second such index in a
    // row tells the face nothing.
    if (!ResolutionAt(index)) index = -1;
    if (FState.Controls.ClassIndex == index) return;
    FState.Controls.ClassIndex = index;
    StateChanged();
}

void TWindowModel::SetPhase(int phase) {
    phase = std::clamp(phase, MinPhase, MaxPhase);
    if (FState.Controls.Phase == phase) return;
    FState.Controls.Phase = phase;
    StateChanged();
}

void TWindowModel::SetGeometry(bool geometry) {
    if (FState.Controls.Geometry == geometry) return;
    FState.Controls.Geometry = geometry;
    StateChanged();
}

void TWindowModel::SetNearest(bool nearest) {
    if (FState.Controls.Nearest == nearest) return;
    FState.Controls.Nearest = nearest;
    StateChanged();
}

bool TWindowModel::ShowsSamples() const { return HoldsSamples(FState.SourceKind); }

TJobOptions TWindowModel::ShownOptions(bool full) const {
    TJobOptions options;
    options.Resolution = ResolutionAt(FState.Controls.ClassIndex);
    options.Phase = FState.Controls.Phase;
    options.Geometry = FState.Controls.Geometry;
    options.Nearest = FState.Controls.Nearest;
    options.Preview = !full;
    return options;
}

// Every setting is given: the choice is the window's own.
TCorrectionSettings TWindowModel::ShownSettings(bool full) const {
    return ChooseSettings(ShownOptions(full), {}).Settings;
}

const std::vector<std::string>& TWindowModel::RecentFiles() const {
    // Before LoadSettings and after SaveSettings there is no list; a static empty one gives the
    // returned reference something that outlives the call.
    static const std::vector<std::string> none;
    return FRecentFiles ? FRecentFiles->Files() : none;
}

void TWindowModel::PicturesChanged() {
    FFace.ShowImages(*FSource, *FResult);
    StateChanged();
}

void TWindowModel::StateChanged() {
    // Both flags follow from the state and are refreshed before SetControls, so code that changes
    // HasResult or the source kind must end here.
    FState.Controls.CanSaveAs = FState.HasResult;
    FState.Controls.CanChooseBands = ShowsSamples();
    FFace.SetControls(FState.Controls);
    FFace.SetCaptions(Captions());
    FFace.SetStatus(Status());
}

}  // namespace bowmend
