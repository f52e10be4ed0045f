// Preview and Process, and the correction run behind them.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>
#include <QStandardPaths>
#include <algorithm>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "controls/qvrImage.h"
#include "engine/Display.h"
#include "engine/Jobs.h"
#include "platform/Exceptions.h"
#include "platform/FileExists.h"
#include "platform/Version.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

namespace {

std::string UserPicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    QDir().mkpath(folder);
    return QFile::encodeName(folder).toStdString();
}

}  // namespace

void TFormBowmend::ButtonBowfixClick() {
    if (FSourceImage->Empty()) return;
    // An output the plan refuses (a FIFO, a device or a folder at its name) is said
    // before anything is corrected, as every front end says it.
    (void)ResultPlan({});
    RemoveBowTie(true);
    WriteProcessResult();
}

// A failure to write is never silent: its reason goes to the standard handler's box,
// and a folder the user cannot write (the installed sample's, a read-only one) is
// offered Save As in its place.
void TFormBowmend::WriteProcessResult() {
    const TPlan plan = ResultPlan({});
    const QString shown = QFile::decodeName(plan.Output.c_str());
    const auto elsewhere = [&](const QString& why) {
        ShowMessage(QStringLiteral("Cannot write ") + shown + QStringLiteral(": ") + why +
                    QStringLiteral(". Choose where to save the result."));
        FileSaveAsClick();
    };
    if (!FolderIsWritable(plan.Output))
        return elsewhere(QStringLiteral("its folder cannot be written"));
    try {
        WriteResult(plan);
    } catch (const Exception& e) {
        if (e.Kind() != TErrorKind::Permission) throw;
        return elsewhere(QString::fromUtf8(e.what()));
    }
    ShowMessage(QStringLiteral("File saved to: ") + shown);
}

// The settings as the window shows them, and where the result goes: the plan of the
// image in the window, as every front end makes it. FSaveAsBitmap, set at intake, says
// the same as the plan's output kind.
TPlan TFormBowmend::ResultPlan(const std::string& output, int quality) const {
    TJobOptions options = ShownOptions(true);
    options.Output = output;
    options.Quality = quality;
    TPlan plan = PlanImage(FSourceFileName, FSourceKind, options);
    if (!output.empty() || FSourceFileName.empty() || FSourceFileName != InstalledSampleName())
        return plan;
    // The installed sample belongs to the system: its result goes to the user's own
    // pictures, so that removing the program leaves nothing of the user's behind.
    options.Output = UserPicturesFolder() + "/" + ExtractFileName(plan.Output);
    return PlanImage(FSourceFileName, FSourceKind, options);
}

TJobOptions TFormBowmend::ShownOptions(bool full) const {
    TJobOptions options;
    options.Resolution = ResolutionAt(ComboBoxResolution->currentIndex());
    options.Phase = UpDownPhasing->Position();
    options.Geometry = CheckBoxCorrectGeometry->isChecked();
    options.Nearest = ActionNearest->isChecked();
    options.Preview = !full;
    return options;
}

// Science samples are written whole, never the picture that shows them.
void TFormBowmend::WriteResult(const TPlan& plan) {
    if (ShowsSamples())
        WriteResultImage(FResultSamples, plan.Output, plan.OutputKind);
    else
        WriteResultImage(*FDestImage, plan.Output, plan.OutputKind, plan.Options.Quality);
}

void TFormBowmend::ButtonPreviewClick() {
    RemoveBowTie(false);
    FScrollTop = (ImageDest->height() - ScrollBoxDest->height()) / 2;
    TimerSyncScrollTimer();
}

void TFormBowmend::ReportProgress(int position, int maximum) {
    if (ProgressBar->maximum() != maximum) ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(position);
}

// Every setting is given: the choice is the window's own.
TCorrectionSettings TFormBowmend::ShownSettings(bool full) const {
    return ChooseSettings(ShownOptions(full), {}).Settings;
}

void TFormBowmend::RemoveBowTie(bool full) {
    const TCorrectionSettings settings = ShownSettings(full);
    TCorrectionHooks hooks;
    hooks.Progress = [this](int position, int maximum) { ReportProgress(position, maximum); };
    hooks.Busy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    FResultSettings.reset();
    if (ShowsSamples()) {
        CorrectSamples(settings, hooks);
    } else {
        CorrectImage(*FSourceImage, *FDestImage, settings, hooks);
        FHasResult = !FDestImage->Empty();
    }
    FResultSettings = settings;
    FEarlierResultOf.clear();
    PicturesChanged();
}

// The result view shows the corrected samples through the source's stretch.
void TFormBowmend::CorrectSamples(const TCorrectionSettings& settings,
                                  const TCorrectionHooks& hooks) {
    // The result before is not kept beside the new one: both may be large.
    FResultSamples = TSampleImage();
    FHasResult = false;
    TSampleImage result;
    CorrectSampleImage(FSourceSamples, result, settings, hooks);
    FResultSamples = std::move(result);
    TBusyCursor cursor;
    FDisplay.Draw(FResultSamples, *FDestImage);
    FDestImage->Modified();
    FHasResult = true;
}

// Writes the result as it stands, where and as what the user says, with the writers of
// Process; unlike Process, a failure is reported.
void TFormBowmend::FileSaveAsClick() {
    if (!FHasResult) return;
    const bool samples = ShowsSamples();
    // Where the plan refuses the usual name, the dialog suggests none.
    std::string suggested;
    try {
        suggested = ResultPlan({}).Output;
    } catch (const Exception&) {
    }
    const TSaveAnswer answer = Dialogs.SaveFileName(QFile::decodeName(suggested.c_str()), samples);
    if (answer.Path.isEmpty()) return;
    std::string path = QFile::encodeName(answer.Path).toStdString();
    const TImageFormat* format = ImageFormatOfName(path);
    if (!format || !format->Writable) {
        // A name without a known extension takes the one of the format picked.
        format = WritableFormats(samples).at(static_cast<std::size_t>(std::max(answer.Format, 0)));
        path = NameInFormat(path, *format);
    }
    TPlan plan = ResultPlan(path);
    if (plan.OutputKind == TImageKind::Jpeg) {
        const auto picked = Dialogs.JpegQuality(JpegQuality);
        if (!picked) return;
        plan.Options.Quality = *picked;
    }
    WriteResult(plan);
    ShowMessage(QStringLiteral("File saved to: ") + QFile::decodeName(path.c_str()));
}

// The window's own correction steps, by their names; a run reaches them through the
// engine, these let a step be run on its own.
void TFormBowmend::FillDarkBottomLines(TExtBitmap& image) { bowmend::FillDarkBottomLines(image); }

void TFormBowmend::CorrectGeometry(TExtBitmap& image) {
    bowmend::CorrectGeometry(
        image, ResolutionAt(ComboBoxResolution->currentIndex()),
        [this](int position, int maximum) { ReportProgress(position, maximum); }, 0);
}

}  // namespace bowmend
