#pragma once
// The main window: the source on the left, the result on the right, the correction
// settings and the commands below them. What the commands do to the form's state is
// the window model's; the form draws it, and asks the user what the model asks.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StatusLine.h"
#include "WindowDialogs.h"
#include "engine/Jobs.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/SampleImage.h"
#include "settings/RegistryFormInfo.h"
#include "settings/WidgetPlacement.h"
#include "window/WindowModel.h"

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

class TFormBowmend : public QWidget, private IWindowFace {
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

    // The correction, as thin calls into the model and the engine.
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
    void FillRecentMenu();
    void FillBandsMenu();
    void FillBandMenu(QMenu* menu, int channel, const QStringList& texts);
    void MarkShownBands();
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
    void UpdateCommands();
    void UpdateDestLabel();
    void UpdateTitle();
    // The model's controls in the widgets, which tell the model when the user changes them.
    void ConnectControls();

    // What the model asks of its face.
    void ShowImages(const TExtBitmap& source, const TExtBitmap& result) override;
    void SetControls(const TWindowControls& controls) override;
    void SetCaptions(const TWindowCaptions& captions) override;
    void SetStatus(const TWindowStatus& status) override;
    void SetProgress(int position, int maximum) override;
    void SetBusy(bool busy) override;
    void Say(const std::string& text, TMessageKind kind) override;
    std::string AskOpenFileName(const std::string& folder,
                                const std::vector<TFileFilter>& filters) override;
    TSavePlace AskSaveFileName(const TSaveQuestion& question) override;
    int AskChoice(const std::string& file, const std::vector<std::string>& choices,
                  int current) override;
    std::optional<int> AskJpegQuality(int suggested) override;
    bool AskYesNo(const std::string& question) override;
    std::string PicturesFolder() override;

    std::vector<TAnchored> FAnchored;
    TWidgetPlacement FPlacement{*this};
    int FMenuHeight = 0;
    int FStatusHeight = 0;
    std::string FStartupFile;
    double FZoom = 1;
    bool FFitToWindow = false;
    bool FCompareHeld = false;
    int FWheelTurn = 0;
    std::optional<QPoint> FPointer;
    // The recent files the menu lists.
    std::vector<std::string> FRecentShown;
    // The pictures the views own, made before the views so that the model can hold them.
    std::unique_ptr<TExtBitmap> FSourceGraphic = std::make_unique<TExtBitmap>();
    std::unique_ptr<TExtBitmap> FDestGraphic = std::make_unique<TExtBitmap>();
    TExtBitmap* FDestImage = FDestGraphic.get();
    TExtBitmap* FSourceImage = FSourceGraphic.get();
    std::unique_ptr<TWindowModel> FModel = std::make_unique<TWindowModel>(
        static_cast<IWindowFace&>(*this), *FSourceImage, *FDestImage);
    // The model's state by the names the form has always had.
    const std::string& FSourceFileName = FModel->State().FileName;
    const bool& FSaveAsBitmap = FModel->State().SaveAsBitmap;
    const bool& FHasResult = FModel->State().HasResult;
    const TSampleImage& FSourceSamples = FModel->State().SourceSamples;
    const TSampleImage& FResultSamples = FModel->State().ResultSamples;
    std::unique_ptr<TRegistryFormInfo> FFormInfo;
    std::int32_t FScrollLeft = 0;
    std::int32_t FScrollTop = 0;
};

}  // namespace bowmend
