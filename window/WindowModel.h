#pragma once
// The main window without its drawing: the file shown and its result, the correction's
// controls, the status line, the recent files and the settings kept between runs, and
// what each command does to them. A face (IWindowFace.h) draws it and asks the user.
//
// Commands run on the caller's thread, as the window runs them: a correction holds it
// until done, spreading its work over the engine's threads and reporting its progress
// on the caller's thread, and the platform's peek hook (platform/Busy.h) keeps the
// face's queue looked at meanwhile. Every failure of a command is said to the face as
// an Error; nothing a command raises reaches the face.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IWindowFace.h"
#include "engine/Display.h"
#include "engine/Jobs.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

class TRecentFiles;
class TRegistryBoolean;
class TRegistryInteger;

// The name the window gives a file: its own name, or its container's and the dataset's.
std::string ShownFileName(const std::string& path);

// The form's state besides its two pictures.
struct TFormState {
    std::string FileName;
    TImageKind SourceKind = TImageKind::Jpeg;
    // The output kind of Process, set at intake: BMP for BMP, JPEG for every other picture.
    bool SaveAsBitmap = false;
    bool HasResult = false;
    // Science files: the samples behind the two pictures, which show them through Display.
    TSampleImage SourceSamples;
    TSampleImage ResultSamples;
    TSampleDisplay Display;
    TWindowControls Controls;
    // The settings the result shown was made with; none before the first run.
    std::optional<TCorrectionSettings> ResultSettings;
    // The file whose result the result view still shows after another file was loaded;
    // empty once Preview or Process has made one of the file shown.
    std::string EarlierResultOf;
    // What the last Detect found, or the pixels offer; empty once another file is loaded.
    std::string Detection;
    // How the class and phase were chosen when the file was loaded.
    std::string Choice;
    // What the reading of the file shown found wrong with it (rows missing, damage).
    std::string ReadWarning;
};

class TWindowModel {
public:
    // The model keeps its pictures itself, or in the two the face shows (a view that
    // owns its picture); those must outlive it.
    explicit TWindowModel(IWindowFace& face);
    TWindowModel(IWindowFace& face, TExtBitmap& source, TExtBitmap& result);
    // Saves the settings when they were loaded.
    ~TWindowModel();
    TWindowModel(const TWindowModel&) = delete;
    TWindowModel& operator=(const TWindowModel&) = delete;

    // --- Settings kept between runs ("Phasing", "CorrectGeometry", "RecentFile1"..)
    // Reads them once and shows them; a second call does nothing.
    void LoadSettings();
    // Writes them now; LoadSettings reads them again.
    void SaveSettings();
    // The caption before any file's name: the stored one and the version.
    void SetCaption(std::string caption);
    // A file whose results go to the face's PicturesFolder: the sample the program
    // installs, whose folder belongs to the system.
    void SetInstalledSample(std::string path);

    // --- Intake
    // At start: the file named on the command line (its failures said), else the
    // sample (quietly, if it is there at all).
    void Start(const std::string& commandLineFile, const std::string& sample);
    // A file the user named (the dialog, the recent list): a missing or unreadable file
    // is said and changes nothing. A file of several datasets asks which.
    void Open(const std::string& fileName);
    // File > Open: asks for a name, starting in the folder of the file shown.
    void OpenDialog();
    // Dropped files: exactly one image file is taken; a failure changes and says nothing.
    void Drop(const std::vector<std::string>& files);

    // --- The correction's controls, as the user sets them
    void SetClassIndex(int index);
    void SetPhase(int phase);
    void SetGeometry(bool geometry);
    void SetNearest(bool nearest);

    // --- Commands
    // The middle rows only, with the settings shown.
    void Preview();
    // The whole image, written beside the file; a folder that cannot be written offers
    // Save As.
    void Process();
    // The result where and as what the user says; only when there is a result.
    void SaveAs();
    // Sets the class and phase from the scan pattern the pixels show (also what Ctrl+D
    // applies when the pixels are offered in the status line).
    void Detect();
    // The correction alone with the settings shown, nothing written; unlike the
    // commands, it raises what the run raises.
    void RemoveBowTie(bool full);
    // Compare with source is the face's: both pictures are its to show.

    // --- Science samples: which bands the pictures show
    // channel -1: one band as grey; 0, 1, 2: the band shown as red, green, blue.
    void ShowBand(int channel, int band);
    const std::vector<int>& ShownBands() const;
    std::vector<std::string> BandNames() const;
    int BandCount() const;

    // --- State
    const TExtBitmap& Source() const { return *FSource; }
    const TExtBitmap& Result() const { return *FResult; }
    const TFormState& State() const { return FState; }
    const std::string& FileName() const { return FState.FileName; }
    bool HasResult() const { return FState.HasResult; }
    bool ShowsSamples() const;
    bool ResultIsStale() const;
    const TWindowControls& Controls() const { return FState.Controls; }
    TWindowCaptions Captions() const;
    TWindowStatus Status() const;
    // "x 3, y 4: source 10, 20, 30, result none"; empty outside both pictures.
    std::string PointerText(int x, int y) const;
    // Newest first.
    const std::vector<std::string>& RecentFiles() const;
    // The settings shown, as a request and as a correction run takes them.
    TJobOptions ShownOptions(bool full) const;
    TCorrectionSettings ShownSettings(bool full) const;

private:
    // Runs a command; a failure it raises is said as an Error.
    void Guarded(const std::function<void()>& command);
    // True when the file was loaded; false when it was absent.
    bool LoadImageFile(const std::string& fileName);
    void OpenNamed(const std::string& fileName);
    void Remember(const std::string& fileName);
    // Which of the datasets of the file at path to open; empty when cancelled.
    std::string ChooseDataset(const std::string& path, const std::vector<TGdalDataset>& datasets);
    // Sets the class and the phase a file was loaded with, where they are not kept, and
    // says how they were chosen.
    void TakeScanPattern(TChosenSettings chosen);
    // What the pixels of a picture that neither its name nor its width classify show,
    // offered in the status line; the selection stays the user's.
    void OfferDetection();
    TPlan ResultPlan(const std::string& output, int quality = JpegQuality) const;
    void WriteResult(const TPlan& plan);
    void WriteProcessResult();
    // Where the result went, and what of the input it lacks.
    void SaySaved(const std::string& path, TImageKind kind);
    void CorrectSamples(const TCorrectionSettings& settings, const TCorrectionHooks& hooks);
    void SaveResultAs();
    // Tells the face everything that may have changed.
    void PicturesChanged();
    void StateChanged();

    IWindowFace& FFace;
    std::unique_ptr<TExtBitmap> FOwnSource, FOwnResult;
    TExtBitmap* FSource;
    TExtBitmap* FResult;
    TFormState FState;
    std::string FCaption;
    std::string FInstalledSample;
    std::unique_ptr<TRecentFiles> FRecentFiles;
    std::unique_ptr<TRegistryInteger> FPhasing;
    std::unique_ptr<TRegistryBoolean> FCorrectGeometry;
};

}  // namespace bowmend
