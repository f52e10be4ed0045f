#pragma once
// The main window: the source on the left, the result on the right, the correction
// settings and the commands below them.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StatusLine.h"
#include "WindowDialogs.h"
#include "engine/Display.h"
#include "engine/Jobs.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/SampleImage.h"
#include "settings/RecentFiles.h"
#include "settings/RegistryFormInfo.h"
#include "settings/WidgetPlacement.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;
class QToolBar;

namespace bowmend {

class TqvrCheckBox;
class TqvrImage;
class TqvrUpDown;

// The caption before the version is appended.
QString StoredCaption();
// The sample tried once at start-up: the installed one when the program runs from its
// installation, otherwise the one the build made.
std::string StartupFileName();
// The sample installed with the program, or empty when it runs from the build.
std::string InstalledSampleName();
// What the About box says: the version, the maker and the libraries the program runs on.
QString AboutText();
// The name the window gives a file: its own name, or its container's and the dataset's.
QString ShownFileName(const std::string& path);

class TFormBowmend : public QWidget {
    Q_OBJECT

public:
    // The designed client size; the window is never made smaller.
    static constexpr int DesignClientWidth = 705;
    static constexpr int DesignClientHeight = 334;
    // Beside the phase box: the button that finds the class and phase in the pixels.
    static constexpr QRect PhaseButtonPlace{186, 302, 21, 21};

    explicit TFormBowmend(QWidget* parent = nullptr);
    ~TFormBowmend() override;

    // Around the designed client area: the menu bar, with the view's tool buttons in its
    // corner, above it and the status line below it.
    QMenuBar* MenuBarMain;
    QToolBar* ToolBarView;
    QWidget* PanelClient;
    QStatusBar* StatusBarMain;
    TStatusLine* LabelStatus;
    QMenu* MenuRecent;
    // View > Bands: the band shown as grey, or the bands shown as red, green and blue.
    QMenu* MenuBands;
    QMenu* MenuGreyBand;
    QMenu* MenuRedBand;
    QMenu* MenuGreenBand;
    QMenu* MenuBlueBand;

    // The commands of the menus, the tool buttons and the shortcuts.
    QAction* ActionOpen;
    QAction* ActionSaveAs;
    QAction* ActionPreview;
    QAction* ActionProcess;
    QAction* ActionClose;
    QAction* ActionFitToWindow;
    QAction* ActionActualSize;
    QAction* ActionZoomIn;
    QAction* ActionZoomOut;
    QAction* ActionCompare;
    QAction* ActionNearest;
    QAction* ActionDetect;
    QAction* ActionAbout;

    // The designed controls, owned by the client area.
    QPushButton* ButtonClose;
    QScrollArea* ScrollBoxSource;
    TqvrImage* ImageSource;
    QScrollArea* ScrollBoxDest;
    TqvrImage* ImageDest;
    QTimer* TimerSyncScroll;
    QLineEdit* EditPhasing;
    TqvrUpDown* UpDownPhasing;
    QLabel* LabelPhasing;
    QPushButton* ButtonPreview;
    QPushButton* ButtonBowfix;
    QPushButton* ButtonDetect;
    QProgressBar* ProgressBar;
    QTimer* TimerLoad;
    QLabel* LabelHelpSource;
    QLabel* LabelDestHelp;
    QComboBox* ComboBoxResolution;
    TqvrCheckBox* CheckBoxCorrectGeometry;

    // Where the pointer is, in screen coordinates; tests put it where they need it.
    std::function<QPoint()> CursorPos;
    // The modal message of a command; tests read the text instead.
    std::function<void(const QString& text)> ShowMessage;
    // The questions asked in dialogs; tests answer them instead.
    TWindowDialogs Dialogs;

    // A file named on the command line: the start-up tick opens it in place of the
    // built-in sample.
    void SetStartupFile(const std::string& fileName) { FStartupFile = fileName; }
    // Opens a file the user named; unlike a drop, a file that is missing or cannot be
    // read is reported, and changes nothing.
    void OpenImageFile(const std::string& fileName);

    // Both views always show one zoom; the fit follows the window while it is on.
    double Zoom() const { return FZoom; }
    bool FitsToWindow() const { return FFitToWindow; }
    void SetFitToWindow(bool fit);
    // Keeps the image point at anchor (in the result box's view) where it is.
    void SetZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    // The result view shows the source while Space is held or the toggle is on.
    bool Comparing() const;

    // Event handlers, public so that tests can call them as the toolkit would.
    void DropFileTargetDrop(const QStringList& files);
    void TimerLoadTimer();
    void ButtonBowfixClick();
    void ButtonPreviewClick();
    void ButtonCloseClick();
    // Sets the class and the phase from the scan pattern the source shows, and says in
    // the status line how sure that is, or that none was found.
    void ButtonDetectClick();
    void FormResize();
    void ScrollBoxImageCanResize(QWidget* sender);
    void TimerSyncScrollTimer();
    void FileOpenClick();
    void FileSaveAsClick();
    void HelpAboutClick();

    // The correction, as thin calls into the engine.
    void RemoveBowTie(bool full);
    void FillDarkBottomLines(TExtBitmap& image);
    void CorrectGeometry(TExtBitmap& image);

protected:
    void Loaded();
    void FormCreate();
    void FormDestroy();
    void FormShow();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend struct TFormBowmendProbe;

    struct TAnchored {
        QWidget* Control;
        QRect Designed;
        bool Right;   // keeps its distance to the right edge instead of the left
        bool Bottom;  // keeps its distance to the bottom edge instead of the top
    };

    void CreateLayout();
    void CreateChrome();
    void CreateActions();
    void CreateMenus();
    void CreateBandsMenu(QMenu* view);
    void CreateToolBar();
    void CreateStatusLine();
    void LayOutChrome();
    void ConnectViews();
    void CreateControls();
    void CreateButtons();
    void CreateViews();
    void CreateTimers();
    void CreatePhasing();
    void CreateLabels();
    void CreateProgressBar();
    void CreateResolutionList();
    void CreateGeometryBox();
    void CreateDetectButton();
    void SetTabOrder();
    void Place(QWidget* control, int left, int top, int width, int height, bool right = false,
               bool bottom = false);
    void PlaceLabel(QLabel* label, int left, int top, int width, bool rightAligned);
    void ApplyAnchors();
    void SetBoxBounds(QScrollArea* box, const QRect& bounds);
    void TakeScrollIfMouseOver(QScrollArea* box);
    // True when the file was loaded; false when it was absent.
    bool LoadImageFile(const std::string& fileName);
    void Remember(const std::string& fileName);
    void FillRecentMenu();
    // Which of the datasets of the file at path to open; empty when cancelled.
    std::string ChooseDataset(const std::string& path, const std::vector<TGdalDataset>& datasets);
    // Sets the class and the phase a file was loaded with, where they are not kept, and
    // says how they were chosen.
    void TakeScanPattern(TChosenSettings chosen);
    void FillBandsMenu();
    void FillBandMenu(QMenu* menu, int channel);
    void MarkShownBands();
    void ShowBands(std::vector<int> bands);
    void ShowBand(int channel, int band);
    bool ShowsSamples() const { return HoldsSamples(FSourceKind); }
    TPlan ResultPlan(const std::string& output, int quality = JpegQuality) const;
    void WriteResult(const TPlan& plan);
    void CorrectSamples(const TCorrectionSettings& settings, const TCorrectionHooks& hooks);
    void ReportProgress(int position, int maximum);
    void PicturesChanged();
    void ZoomAt(double zoom, QScrollArea* box, QPoint anchor);
    void ApplyFit();
    bool WheelZoom(QScrollArea* box, QWheelEvent* event);
    void SetCompareHeld(bool held);
    void ShowComparison();
    void PointerMoved(std::optional<QPoint> pixel);
    // The pixel under a pointer that stayed while the pictures moved.
    void RefreshPointer();
    void UpdateStatus();
    // The values under the pointer in either image, as the status line shows them.
    QString PointedSource(QPoint p) const;
    QString PointedResult(QPoint p) const;
    void UpdateCommands();
    // The settings the window shows now, as a request and as a correction run takes them.
    TJobOptions ShownOptions(bool full) const;
    TCorrectionSettings ShownSettings(bool full) const;
    // Whether the result shown was made with other settings than those shown now, or
    // of another file.
    bool ResultIsStale() const;
    void UpdateDestLabel();
    void UpdateTitle();
    // What the pixels of a picture that neither its name nor its width classify show,
    // offered in the status line; the selection stays the user's.
    void OfferDetection();
    // Process's writing: the reason of a failure shown; a folder that cannot be written
    // offers Save As instead.
    void WriteProcessResult();

    std::vector<TAnchored> FAnchored;
    TWidgetPlacement FPlacement{*this};
    int FMenuHeight = 0;
    int FStatusHeight = 0;
    std::unique_ptr<TRecentFiles> FRecentFiles;
    std::string FStartupFile;
    double FZoom = 1;
    bool FFitToWindow = false;
    bool FCompareHeld = false;
    int FWheelTurn = 0;
    std::optional<QPoint> FPointer;
    bool FHasResult = false;
    // What the last Detect found in the image shown; empty once another is loaded.
    QString FDetection;
    // How the class and phase were chosen when the file was loaded.
    QString FChoice;
    // What the reading of the file shown found wrong with it (rows missing, damage).
    QString FReadWarning;
    // The settings the result shown was made with; none before the first run.
    std::optional<TCorrectionSettings> FResultSettings;
    // The file whose result the result view still shows after another file was loaded;
    // empty once Preview or Process has made one of the file shown.
    std::string FEarlierResultOf;
    // The caption before any file's name.
    QString FCaption;
    // Science files: the samples behind the two views, which show them through FDisplay.
    TImageKind FSourceKind = TImageKind::Jpeg;
    TSampleImage FSourceSamples;
    TSampleImage FResultSamples;
    TSampleDisplay FDisplay;

    TExtBitmap* FDestImage = nullptr;
    std::string FSourceFileName;
    std::unique_ptr<TRegistryFormInfo> FFormInfo;
    std::int32_t FScrollLeft = 0;
    std::int32_t FScrollTop = 0;
    TExtBitmap* FSourceImage = nullptr;
    bool FSaveAsBitmap = false;
};

}  // namespace bowmend
