// Bringing one image into the window: dropped, opened by the user (the dialog, the
// recent list, the command line), or the built-in sample at start-up.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "engine/Jobs.h"
#include "platform/Busy.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

namespace {

bool OffersFileCopy(const QDropEvent& event) {
    return event.mimeData()->hasUrls() && (event.possibleActions() & Qt::CopyAction);
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString ShownPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

// A dataset's name is GDAL's, not a path, and stays as it was given.
std::string AbsolutePath(const std::string& path) {
    if (ParseDatasetName(path)) return path;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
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
    return std::filesystem::path(dataset ? dataset->Container : path).parent_path().string();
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

// Files are only ever copied from where they lie; a move would take them away.
void TFormBowmend::dragEnterEvent(QDragEnterEvent* event) {
    if (!OffersFileCopy(*event)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFormBowmend::dragMoveEvent(QDragMoveEvent* event) {
    if (!OffersFileCopy(*event)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFormBowmend::dropEvent(QDropEvent* event) {
    if (!OffersFileCopy(*event)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QStringList files;
    // Anything that is not a local file still counts, so that it spoils a one-file drop.
    for (const QUrl& url : event->mimeData()->urls())
        files.append(url.isLocalFile() ? url.toLocalFile() : QString());
    DropFileTargetDrop(files);
}

void TFormBowmend::DropFileTargetDrop(const QStringList& files) {
    if (files.size() != 1) return;
    const std::string fileName = LocalPath(files.front());
    if (!IsAcceptedImageFile(fileName)) return;
    // A drop that fails changes nothing and says nothing.
    try {
        if (LoadImageFile(fileName)) Remember(fileName);
    } catch (const Exception&) {
    }
}

void TFormBowmend::TimerLoadTimer() {
    TimerLoad->stop();
    if (FStartupFile.empty())
        LoadImageFile(StartupFileName());
    else
        OpenImageFile(FStartupFile);
}

void TFormBowmend::OpenImageFile(const std::string& fileName) {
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
        if (!dataset.empty()) OpenImageFile(dataset);
        return;
    } catch (const Exception& error) {
        // Named as the command line names it: the file, then why.
        throw Exception(path + ": " + error.what());
    }
    Remember(path);
}

// GDAL's words for what a dataset holds come first, its name for it after: the name
// alone hides the field among the file's path.
std::string TFormBowmend::ChooseDataset(const std::string& path,
                                        const std::vector<TGdalDataset>& datasets) {
    QStringList choices;
    for (const TGdalDataset& dataset : datasets)
        choices.append(dataset.Description.empty()
                           ? ShownPath(dataset.Name)
                           : QString::fromStdString(dataset.Description) + QStringLiteral("  —  ") +
                                 ShownPath(dataset.Name));
    // Coordinates are rarely what a user opens a file to see.
    const auto data = std::find_if(datasets.begin(), datasets.end(), [](const TGdalDataset& d) {
        return !IsGeolocationField(d.Name);
    });
    const int first = data == datasets.end() ? 0 : int(data - datasets.begin());
    const auto picked = choices.indexOf(Dialogs.DatasetName(ShownPath(path), choices, first));
    return picked < 0 ? std::string() : datasets[std::size_t(picked)].Name;
}

void TFormBowmend::FileOpenClick() {
    std::string folder;
    if (!FSourceFileName.empty())
        folder = FolderOf(FSourceFileName);
    else if (!FRecentFiles->Files().empty())
        folder = FolderOf(FRecentFiles->Files().front());
    const QString chosen = Dialogs.OpenFileName(ShownPath(folder));
    if (!chosen.isEmpty()) OpenImageFile(LocalPath(chosen));
}

void TFormBowmend::Remember(const std::string& fileName) {
    FRecentFiles->Add(AbsolutePath(fileName));
    FillRecentMenu();
}

void TFormBowmend::FillRecentMenu() {
    // The entry being triggered may be one of these, so none is deleted at once.
    for (QAction* old : MenuRecent->actions()) {
        MenuRecent->removeAction(old);
        old->deleteLater();
    }
    int number = 0;
    for (const std::string& path : FRecentFiles->Files()) {
        const QString shown = ShownPath(path);
        // An ampersand in a name is shown, not taken for the entry's accelerator.
        QAction* entry = MenuRecent->addAction(
            QStringLiteral("&%1 %2").arg(++number).arg(QString(shown).replace('&', "&&")));
        entry->setToolTip(shown);
        connect(entry, &QAction::triggered, this,
                [this, path] { Guarded([&] { OpenImageFile(path); }); });
    }
    MenuRecent->setEnabled(number > 0);
}

// A file that cannot be decoded changes nothing: the image, the result's size, the
// name, the output kind and the class all stay with the file loaded before, so a
// following Process never writes the old picture under the new file's name or kind.
bool TFormBowmend::LoadImageFile(const std::string& fileName) {
    TInputImage input;
    TSampleDisplay display;
    TChosenSettings chosen;
    try {
        TBusyCursor cursor;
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
    FReadWarning = QString::fromStdString(InputWarning(input));
    FSourceImage->Swap(input.Image);
    FSourceImage->Modified();
    FSourceKind = input.Kind;
    FSaveAsBitmap = input.Kind == TImageKind::Bmp;
    // The samples of the file before, and of its result, go at once.
    FSourceSamples = std::move(input.Samples);
    FResultSamples = TSampleImage();
    FDisplay = std::move(display);
    FDestImage->SetWidth(FSourceImage->Width());
    FDestImage->SetHeight(FSourceImage->Height());
    // What fits of the result before stays in view until the next run, marked as the
    // other file's.
    if (FHasResult) FEarlierResultOf = FSourceFileName;
    FSourceFileName = fileName;
    FHasResult = false;
    FResultSettings.reset();
    FDetection.clear();
    UpdateTitle();
    OfferDetection();
    FillBandsMenu();
    PicturesChanged();
    return true;
}

void TFormBowmend::TakeScanPattern(TChosenSettings chosen) {
    if (chosen.ClassFrom != TSettingSource::Kept)
        ComboBoxResolution->setCurrentIndex(IndexOf(chosen.Settings.Resolution));
    if (chosen.PhaseFrom != TSettingSource::Kept) UpDownPhasing->SetPosition(chosen.Settings.Phase);
    const std::string warning = chosen.Warning;
    chosen.Settings = ShownSettings(true);
    FChoice = QString::fromStdString(JoinedWarnings(ChoiceText(chosen), warning));
}

// Only where the name and the width said nothing: their answer stands otherwise.
void TFormBowmend::OfferDetection() {
    if (ShowsSamples()) return;
    const TScanGuess guess =
        GuessScanPattern(FSourceFileName, FSourceImage->Width(), TGuessRule::Window);
    if (guess.ClassFrom != TSettingSource::Default || FSourceImage->Empty()) return;
    TBusyCursor cursor;
    const TScanPattern found =
        ShowsSamples() ? DetectScanPattern(FSourceSamples) : DetectScanPattern(*FSourceImage);
    if (!found.Class) return;
    FDetection = QString::fromStdString("the pixels show " + DetectionText(found)) +
                 QStringLiteral("; Ctrl+D applies it");
}

QString ShownFileName(const std::string& path) {
    const auto dataset = ParseDatasetName(path);
    const std::string name = dataset ? ExtractFileName(dataset->Container) + ":" + dataset->Dataset
                                     : ExtractFileName(path);
    return QFile::decodeName(name.c_str());
}

void TFormBowmend::UpdateTitle() {
    const QString name = ShownFileName(FSourceFileName);
    setWindowTitle(name.isEmpty() ? FCaption : name + QStringLiteral(" - ") + FCaption);
}

}  // namespace bowmend
