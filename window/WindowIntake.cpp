// Bringing one image into the window: dropped, opened by the user (the dialog, the
// recent list, the command line), or the built-in sample at start-up.

#include <algorithm>
#include <filesystem>

#include "FaceBusy.h"
#include "FileFilters.h"
#include "WindowModel.h"
#include "platform/Busy.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "settings/RecentFiles.h"

namespace bowmend {

namespace {

// Back from the system's form of a path: UTF-8 everywhere.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A dataset's name is GDAL's, not a path, and stays as it was given.
std::string AbsolutePath(const std::string& path) {
    if (ParseDatasetName(path)) return path;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(NativePath(path), error);
    return error ? path : Utf8(absolute.lexically_normal());
}

// The window's rule for pictures: their name tags and width, and what these say
// nothing of stays as the user left it.
TChosenSettings PictureGuess(const TInputImage& input) {
    const TScanGuess guess = GuessScanPattern(input.Path, input.Width(), TGuessRule::Window);
    const auto kept = [](TSettingSource from) {
        return from == TSettingSource::Default ? TSettingSource::Kept : from;
    };
    TChosenSettings chosen;
    chosen.Settings.Resolution = guess.Resolution;
    chosen.Settings.Phase = guess.Phase;
    chosen.ClassFrom = kept(guess.ClassFrom);
    chosen.PhaseFrom = kept(guess.PhaseFrom);
    return chosen;
}

// Pictures keep the window's rule, which leaves the user's choice where the name and
// the width say nothing; every other file is guessed as the command line guesses it,
// from the pixels too.
TChosenSettings ScanPatternOf(const TPlan& plan, const TInputImage& input) {
    return input.IsSamples() ? ChooseSettingsFor(plan, input) : PictureGuess(input);
}

std::string FolderOf(const std::string& path) {
    const auto dataset = ParseDatasetName(path);
    return Utf8(NativePath(dataset ? dataset->Container : path).parent_path());
}

// The datasets of a file that holds several; none for any other file.
std::vector<TGdalDataset> DatasetsIn(const std::string& path) {
    try {
        auto names = DescribedDatasetsIn(path);
        if (names.size() > 1) return names;
    } catch (const Exception&) {
    }
    return {};
}

}  // namespace

void TWindowModel::Drop(const std::vector<std::string>& files) {
    if (files.size() != 1) return;
    const std::string& fileName = files.front();
    if (!IsAcceptedImageFile(fileName)) return;
    // A drop that fails changes nothing and says nothing.
    try {
        if (LoadImageFile(fileName)) Remember(fileName);
    } catch (const Exception&) {
    }
}

void TWindowModel::Start(const std::string& commandLineFile, const std::string& sample) {
    Guarded([&] {
        if (commandLineFile.empty())
            LoadImageFile(sample);
        else
            OpenNamed(commandLineFile);
    });
}

void TWindowModel::Open(const std::string& fileName) {
    Guarded([&] { OpenNamed(fileName); });
}

void TWindowModel::OpenNamed(const std::string& fileName) {
    const std::string path = AbsolutePath(fileName);
    try {
        if (!ParseDatasetName(path)) CheckInputFile(path);
        if (!LoadImageFile(path)) throw EFileNotFound("no such file");
    } catch (const EInvalidGraphic& error) {
        // A file of several datasets opens the one the user picks; cancelling changes
        // nothing and says nothing.
        const std::vector<TGdalDataset> datasets = DatasetsIn(path);
        if (datasets.empty()) throw Exception(path + ": " + error.what());
        const std::string dataset = ChooseDataset(path, datasets);
        if (!dataset.empty()) OpenNamed(dataset);
        return;
    } catch (const Exception& error) {
        // Named as the command line names it: the file, then why.
        throw Exception(path + ": " + error.what());
    }
    Remember(path);
}

// GDAL's words for what a dataset holds come first, its name for it after: the name
// alone hides the field among the file's path.
std::string TWindowModel::ChooseDataset(const std::string& path,
                                        const std::vector<TGdalDataset>& datasets) {
    std::vector<std::string> choices;
    for (const TGdalDataset& dataset : datasets)
        choices.push_back(dataset.Description.empty()
                              ? dataset.Name
                              : dataset.Description + "  \u2014  " + dataset.Name);
    // Coordinates are rarely what a user opens a file to see.
    const auto data = std::find_if(datasets.begin(), datasets.end(), [](const TGdalDataset& d) {
        return !IsGeolocationField(d.Name);
    });
    const int first = data == datasets.end() ? 0 : int(data - datasets.begin());
    const int picked = FFace.AskChoice(path, choices, first);
    return picked < 0 || picked >= int(datasets.size()) ? std::string()
                                                        : datasets[std::size_t(picked)].Name;
}

void TWindowModel::OpenDialog() {
    Guarded([&] {
        std::string folder;
        if (!FState.FileName.empty())
            folder = FolderOf(FState.FileName);
        else if (!RecentFiles().empty())
            folder = FolderOf(RecentFiles().front());
        const std::string chosen = FFace.AskOpenFileName(folder, OpenFileFilters());
        if (!chosen.empty()) OpenNamed(chosen);
    });
}

void TWindowModel::Remember(const std::string& fileName) {
    if (!FRecentFiles) return;
    FRecentFiles->Add(AbsolutePath(fileName));
    StateChanged();
}

// A file that cannot be decoded changes nothing: the image, the result's size, the
// name, the output kind and the class all stay with the file loaded before, so a
// following Process never writes the old picture under the new file's name or kind.
bool TWindowModel::LoadImageFile(const std::string& fileName) {
    TInputImage input;
    TSampleDisplay display;
    TChosenSettings chosen;
    try {
        TFaceBusy busy(FFace);
        TIdlePriorityScope priority(true);
        TPlan plan = PlanInput(fileName);
        ReadInput(plan, input);
        // The class and phase, and the picture science samples are shown through, are
        // made before anything changes.
        chosen = ScanPatternOf(plan, input);
        if (input.IsSamples()) {
            display = TSampleDisplay(input.Samples);
            display.Draw(input.Samples, input.Image);
        }
    } catch (const EFileNotFound&) {
        return false;
    }
    TakeScanPattern(chosen);
    FState.ReadWarning = InputWarning(input);
    FSource->Swap(input.Image);
    FSource->Modified();
    FState.SourceKind = input.Kind;
    FState.SaveAsBitmap = input.Kind == TImageKind::Bmp;
    // The samples of the file before, and of its result, go at once.
    FState.SourceSamples = std::move(input.Samples);
    FState.ResultSamples = TSampleImage();
    FState.Display = std::move(display);
    FResult->SetWidth(FSource->Width());
    FResult->SetHeight(FSource->Height());
    // What fits of the result before stays in view until the next run, marked as the
    // other file's.
    if (FState.HasResult) FState.EarlierResultOf = FState.FileName;
    FState.FileName = fileName;
    FState.HasResult = false;
    FState.ResultSettings.reset();
    FState.Detection.clear();
    OfferDetection();
    PicturesChanged();
    return true;
}

void TWindowModel::TakeScanPattern(TChosenSettings chosen) {
    if (chosen.ClassFrom != TSettingSource::Kept)
        FState.Controls.ClassIndex = IndexOf(chosen.Settings.Resolution);
    if (chosen.PhaseFrom != TSettingSource::Kept)
        FState.Controls.Phase = std::clamp(chosen.Settings.Phase, MinPhase, MaxPhase);
    const std::string warning = chosen.Warning;
    chosen.Settings = ShownSettings(true);
    FState.Choice = JoinedWarnings(ChoiceText(chosen), warning);
}

// Only where the name and the width said nothing: their answer stands otherwise.
void TWindowModel::OfferDetection() {
    if (ShowsSamples()) return;
    const TScanGuess guess =
        GuessScanPattern(FState.FileName, FSource->Width(), TGuessRule::Window);
    if (guess.ClassFrom != TSettingSource::Default || FSource->Empty()) return;
    TFaceBusy busy(FFace);
    const TScanPattern found = DetectScanPattern(*FSource);
    if (!found.Class) return;
    FState.Detection = "the pixels show " + DetectionText(found) + "; Ctrl+D applies it";
}

}  // namespace bowmend
