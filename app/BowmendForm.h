#pragma once
// The main window: the source on the left, the result on the right, the correction
// settings and the commands below them.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExtBitmap.h"
#include "RegistryFormInfo.h"
#include "WidgetPlacement.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;

namespace bowmend {

class TqvrCheckBox;
class TqvrImage;
class TqvrUpDown;

// The caption before the version is appended.
QString StoredCaption();
// The sample tried once at start-up: the installed one when the program runs from its
// installation, otherwise the one the build made.
std::string StartupFileName();

class TFormBowmend : public QWidget {
    Q_OBJECT

public:
    // The designed client size; the window is never made smaller.
    static constexpr int DesignClientWidth = 705;
    static constexpr int DesignClientHeight = 334;

    explicit TFormBowmend(QWidget* parent = nullptr);
    ~TFormBowmend() override;

    // The controls, owned by the window.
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

    // Event handlers, public so that tests can call them as the toolkit would.
    void DropFileTargetDrop(const QStringList& files);
    void TimerLoadTimer();
    void ButtonBowfixClick();
    void ButtonPreviewClick();
    void ButtonCloseClick();
    void FormResize();
    void ScrollBoxImageCanResize(QWidget* sender);
    void TimerSyncScrollTimer();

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
    void CreateControls();
    void CreateButtons();
    void CreateViews();
    void CreateTimers();
    void CreatePhasing();
    void CreateLabels();
    void CreateProgressBar();
    void CreateResolutionList();
    void CreateGeometryBox();
    void SetTabOrder();
    void Place(QWidget* control, int left, int top, int width, int height, bool right = false,
               bool bottom = false);
    void PlaceLabel(QLabel* label, int left, int top, int width, bool rightAligned);
    void ApplyAnchors();
    void SetBoxBounds(QScrollArea* box, const QRect& bounds);
    void TakeScrollIfMouseOver(QScrollArea* box);
    void LoadImageFile(const std::string& fileName);
    void ReportProgress(int position, int maximum);

    std::vector<TAnchored> FAnchored;
    TWidgetPlacement FPlacement{*this};

    TExtBitmap* FDestImage = nullptr;
    std::string FSourceFileName;
    std::unique_ptr<TRegistryFormInfo> FFormInfo;
    std::int32_t FScrollLeft = 0;
    std::int32_t FScrollTop = 0;
    TExtBitmap* FSourceImage = nullptr;
    bool FSaveAsBitmap = false;
};

}  // namespace bowmend
