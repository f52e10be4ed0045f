// Which bands of science samples the pictures show: one as grey, or three as red, green
// and blue.

#include <algorithm>

#include "FaceBusy.h"
#include "WindowModel.h"

namespace bowmend {

namespace {

constexpr int Grey = -1;

// Bands 1, 2, 3 for colour, or as many of them as the image has, repeating the last.
std::vector<int> FirstColourBands(int bands) {
    return {0, std::min(1, bands - 1), std::min(2, bands - 1)};
}

}  // namespace

const std::vector<int>& TWindowModel::ShownBands() const { return FState.Display.Bands(); }

std::vector<std::string> TWindowModel::BandNames() const {
    return ShowsSamples() ? bowmend::BandNames(FState.SourceSamples) : std::vector<std::string>();
}

int TWindowModel::BandCount() const { return ShowsSamples() ? FState.SourceSamples.Bands() : 0; }

// Both pictures change together, the result through the source's stretch, each drawn
// over its old picture; bands that cannot be shown leave both as they were.
void TWindowModel::ShowBand(int channel, int band) {
    Guarded([&] {
        if (!ShowsSamples()) return;
        std::vector<int> bands{band};
        if (channel != Grey) {
            bands = FState.Display.Bands();
            if (bands.size() != 3) bands = FirstColourBands(FState.SourceSamples.Bands());
            bands.at(std::size_t(channel)) = band;
        }
        TFaceBusy busy(FFace);
        TSampleDisplay display = FState.Display;
        display.SetBands(FState.SourceSamples, std::move(bands));
        display.Draw(FState.SourceSamples, *FSource);
        FState.Display = std::move(display);
        FSource->Modified();
        if (!FState.ResultSamples.Empty()) {
            FState.Display.Draw(FState.ResultSamples, *FResult);
            FResult->Modified();
        }
        PicturesChanged();
    });
}

}  // namespace bowmend
