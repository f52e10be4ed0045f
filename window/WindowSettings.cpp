// The values kept between runs: the phase, the Geometry box and the recent files, under
// the names the window has always stored them by.

#include <algorithm>
#include <cstdint>

#include "WindowModel.h"
#include "settings/RecentFiles.h"
#include "settings/RegistryVariables.h"

namespace bowmend {

void TWindowModel::LoadSettings() {
    if (FRecentFiles) return;
    FPhasing = std::make_unique<TRegistryInteger>("Phasing", FControls.Phase);
    FCorrectGeometry = std::make_unique<TRegistryBoolean>("CorrectGeometry", FControls.Geometry);
    FRecentFiles = std::make_unique<TRecentFiles>();
    // The phase is stored in the low word, as the up-down control keeps its position.
    FControls.Phase =
        std::clamp<int>(static_cast<std::int16_t>(FPhasing->Value() & 0xFFFF), MinPhase, MaxPhase);
    FControls.Geometry = FCorrectGeometry->Value();
    StateChanged();
}

// Each value writes itself as it goes.
void TWindowModel::SaveSettings() {
    if (!FRecentFiles) return;
    FPhasing->SetValue(FControls.Phase);
    FCorrectGeometry->SetValue(FControls.Geometry);
    FPhasing.reset();
    FCorrectGeometry.reset();
    FRecentFiles.reset();
}

void TWindowModel::SetCaption(std::string caption) {
    FCaption = std::move(caption);
    FFace.SetCaptions(Captions());
}

void TWindowModel::SetInstalledSample(std::string path) { FInstalledSample = std::move(path); }

}  // namespace bowmend
