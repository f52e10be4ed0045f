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
    FPhasing = std::make_unique<TRegistryInteger>("Phasing", FState.Controls.Phase);
    FCorrectGeometry =
        std::make_unique<TRegistryBoolean>("CorrectGeometry", FState.Controls.Geometry);
    FRecentFiles = std::make_unique<TRecentFiles>();
    // The phase is stored in the low word, as the up-down control keeps its position.
    FState.Controls.Phase =
        std::clamp<int>(static_cast<std::int16_t>(FPhasing->Value() & 0xFFFF), MinPhase, MaxPhase);
    FState.Controls.Geometry = FCorrectGeometry->Value();
    StateChanged();
}

// Each value writes itself as it goes, in the order the window has always written them.
void TWindowModel::SaveSettings() {
    if (!FRecentFiles) return;
    FRecentFiles.reset();
    FPhasing->SetValue(FState.Controls.Phase);
    FPhasing.reset();
    FCorrectGeometry->SetValue(FState.Controls.Geometry);
    FCorrectGeometry.reset();
}

void TWindowModel::SetCaption(std::string caption) {
    FCaption = std::move(caption);
    FFace.SetCaptions(Captions());
}

void TWindowModel::SetInstalledSample(std::string path) { FInstalledSample = std::move(path); }

}  // namespace bowmend
