// The main window's controls, their designed places and the window's lifecycle.

#include "BowmendForm.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "BowmendApplication.h"
#include "controls/qvrImage.h"
#include "engine/Jobs.h"
#include "platform/ExecutablePath.h"
#include "platform/Version.h"
#include "settings/BuiltInSettings.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

QString StoredCaption() {
    return QStringLiteral("MODIS bow-tie remover - from Ardenvale, ") +
           QString::fromUtf8(builtin::MakerTown.data(), qsizetype(builtin::MakerTown.size()));
}

std::string InstalledSampleName() {
    namespace fs = std::filesystem;
    const std::string program = ExecutablePath();
    if (program.empty()) return {};
    const fs::path installed = fs::path(program).parent_path() / BOWMEND_INSTALLED_SAMPLE;
    std::error_code error;
    return fs::is_regular_file(installed, error) ? installed.lexically_normal().string() : "";
}

std::string StartupFileName() {
    const std::string installed = InstalledSampleName();
    return installed.empty() ? BOWMEND_BUILD_SAMPLE : installed;
}

TFormBowmend::TFormBowmend(QWidget* parent) : QWidget(parent) {
    CreateLayout();
    Loaded();
    FormCreate();
}

TFormBowmend::~TFormBowmend() {
    FormDestroy();
    // The controls, the images and the self-persisting values go with the children.
}

void TFormBowmend::Place(QWidget* control, int left, int top, int width, int height, bool right,
                         bool bottom) {
    control->setGeometry(left, top, width, height);
    if (right || bottom)
        FAnchored.push_back({control, QRect(left, top, width, height), right, bottom});
}

// Labels take the size of their text, as designed; a right-aligned one keeps its right
// edge. Those below the views keep their distance to the bottom.
void TFormBowmend::PlaceLabel(QLabel* label, int left, int top, int width, bool rightAligned) {
    const QSize text = label->sizeHint();
    if (rightAligned) left += width - text.width();
    Place(label, left, top, text.width(), text.height(), false, top > 200);
}

void TFormBowmend::CreateLayout() {
    setObjectName(QStringLiteral("FormBowmend"));
    move(192, 114);
    setWindowTitle(StoredCaption());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    PanelClient = new QWidget(this);
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    CreateControls();
    SetTabOrder();
    CreateChrome();
    // The menu bar and the status line come on top of the designed client area, as a
    // Windows menu bar lies outside a window's client area.
    FPlacement.SetChrome(QSize(0, FMenuHeight + FStatusHeight));
    resize(DesignClientWidth, DesignClientHeight + FMenuHeight + FStatusHeight);
    // The designed window was 713 x 368 outside with this client area; the frame is the
    // window manager's, so the limit is kept on the client area.
    setMinimumSize(DesignClientWidth, DesignClientHeight + FMenuHeight + FStatusHeight);
    LayOutChrome();
}

namespace {

// The designed controls; anchored right or bottom keep their distance to that edge.
struct TButtonDesign {
    QPushButton* TFormBowmend::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Tip;  // the tooltip where the design gives no hint
    QRect Bounds;
    bool Right;
    void (TFormBowmend::*Click)();
};

const TButtonDesign ButtonDesigns[] = {
    {&TFormBowmend::ButtonClose,
     "ButtonClose",
     "Close",
     nullptr,
     "Close the window (Ctrl+Q)",
     {624, 300, 65, 25},
     true,
     &TFormBowmend::ButtonCloseClick},
    {&TFormBowmend::ButtonPreview,
     "ButtonPreview",
     "Preview",
     "Quick look - bowfix middle lines only",
     nullptr,
     {296, 300, 81, 25},
     false,
     &TFormBowmend::ButtonPreviewClick},
    {&TFormBowmend::ButtonBowfix,
     "ButtonBowfix",
     "Process",
     "Process the whole image",
     nullptr,
     {392, 300, 81, 25},
     false,
     &TFormBowmend::ButtonBowfixClick},
};

// Labels take their text's size; a right-aligned one keeps its designed right edge.
struct TLabelDesign {
    QLabel* TFormBowmend::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
    QPoint TopLeft;
    int Width;
    bool RightAligned;
};

const TLabelDesign LabelDesigns[] = {
    {&TFormBowmend::LabelPhasing,
     "LabelPhasing",
     "Phase",
     "Adjust for best correction",
     {99, 305},
     30,
     true},
    {&TFormBowmend::LabelHelpSource,
     "LabelHelpSource",
     "Drag and drop a file to process",
     nullptr,
     {8, 8},
     145,
     false},
    {&TFormBowmend::LabelDestHelp,
     "LabelDestHelp",
     "Processed image",
     nullptr,
     {360, 8},
     81,
     false},
};

struct TTimerDesign {
    QTimer* TFormBowmend::*Field;
    const char* Name;
    int Interval;
    void (TFormBowmend::*Tick)();
};

const TTimerDesign TimerDesigns[] = {
    {&TFormBowmend::TimerSyncScroll, "TimerSyncScroll", 60, &TFormBowmend::TimerSyncScrollTimer},
    {&TFormBowmend::TimerLoad, "TimerLoad", 100, &TFormBowmend::TimerLoadTimer},
};

QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

void TFormBowmend::CreateControls() {
    CreateButtons();
    CreateViews();
    CreateTimers();
    CreatePhasing();
    CreateLabels();
    CreateProgressBar();
    CreateResolutionList();
    CreateGeometryBox();
    CreateDetectButton();
    CursorPos = [] { return QCursor::pos(); };
    ShowMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, Text(ApplicationTitle), text, QMessageBox::Ok, this);
        box.exec();
    };
    Dialogs = ToolkitDialogs(this);
}

void TFormBowmend::CreateButtons() {
    for (const TButtonDesign& d : ButtonDesigns) {
        auto* button = new QPushButton(Text(d.Caption), PanelClient);
        this->*d.Field = button;
        button->setObjectName(Text(d.Name));
        button->setToolTip(Text(d.Hint ? d.Hint : d.Tip));
        // A click leaves the focus where it was, so Space keeps showing the source
        // instead of pressing the button again; Tab still reaches it.
        button->setFocusPolicy(Qt::TabFocus);
        const QRect& r = d.Bounds;
        Place(button, r.left(), r.top(), r.width(), r.height(), d.Right, true);
        connect(button, &QPushButton::clicked, this,
                [this, click = d.Click] { Guarded([this, click] { (this->*click)(); }); });
    }
}

void TFormBowmend::CreateViews() {
    const auto makeBox = [this](const char* boxName, const char* imageName, int left,
                                TqvrImage*& image) {
        auto* box = new QScrollArea(PanelClient);
        box->setObjectName(Text(boxName));
        box->setWidgetResizable(false);
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->horizontalScrollBar()->setTracking(true);
        box->verticalScrollBar()->setTracking(true);
        image = new TqvrImage;
        image->setObjectName(Text(imageName));
        image->SetAutoSize(true);
        box->setWidget(image);
        Place(box, left, 24, 337, 265);
        return box;
    };
    ScrollBoxSource = makeBox("ScrollBoxSource", "ImageSource", 8, ImageSource);
    ScrollBoxDest = makeBox("ScrollBoxDest", "ImageDest", 360, ImageDest);
}

void TFormBowmend::CreateTimers() {
    for (const TTimerDesign& d : TimerDesigns) {
        auto* timer = new QTimer(this);
        this->*d.Field = timer;
        timer->setObjectName(Text(d.Name));
        timer->setInterval(d.Interval);
        connect(timer, &QTimer::timeout, this,
                [this, tick = d.Tick] { Guarded([this, tick] { (this->*tick)(); }); });
        timer->start();
    }
}

void TFormBowmend::CreatePhasing() {
    EditPhasing = new QLineEdit(QString::number(DefaultPhase), PanelClient);
    EditPhasing->setObjectName(QStringLiteral("EditPhasing"));
    // Dropped files belong to the window, not to the edit box under the pointer.
    EditPhasing->setAcceptDrops(false);
    Place(EditPhasing, 135, 302, 33, 21, false, true);

    UpDownPhasing = new TqvrUpDown(PanelClient);
    UpDownPhasing->setObjectName(QStringLiteral("UpDownPhasing"));
    UpDownPhasing->SetMin(MinPhase);
    UpDownPhasing->SetMax(MaxPhase);
    UpDownPhasing->SetPosition(DefaultPhase);
    UpDownPhasing->SetAssociate(EditPhasing);
    UpDownPhasing->SetNamedAs(QStringLiteral("Phasing"));
    Place(UpDownPhasing, 168, 302, 16, 21, false, true);
    const QString tip =
        QStringLiteral("Phase: rows the first scan starts above the image, %1 to %2")
            .arg(MinPhase)
            .arg(MaxPhase);
    EditPhasing->setToolTip(tip + QStringLiteral(" (Up and Down step it)"));
    UpDownPhasing->setToolTip(tip);
}

void TFormBowmend::CreateLabels() {
    for (const TLabelDesign& d : LabelDesigns) {
        auto* label = new QLabel(Text(d.Caption), PanelClient);
        this->*d.Field = label;
        label->setObjectName(Text(d.Name));
        if (d.RightAligned) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        if (d.Hint) label->setToolTip(Text(d.Hint));
        PlaceLabel(label, d.TopLeft.x(), d.TopLeft.y(), d.Width, d.RightAligned);
    }
}

void TFormBowmend::CreateProgressBar() {
    ProgressBar = new QProgressBar(PanelClient);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setToolTip(QStringLiteral("How far the correction has come"));
    Place(ProgressBar, 479, 304, 114, 18, false, true);
}

void TFormBowmend::CreateResolutionList() {
    ComboBoxResolution = new QComboBox(PanelClient);
    ComboBoxResolution->setObjectName(QStringLiteral("ComboBoxResolution"));
    ComboBoxResolution->setEditable(false);
    ComboBoxResolution->setAcceptDrops(false);
    for (const TResolutionClass& c : ResolutionClasses)
        ComboBoxResolution->addItem(QString::fromLatin1(c.Name.data(), qsizetype(c.Name.size())));
    ComboBoxResolution->setCurrentIndex(-1);
    ComboBoxResolution->setToolTip(
        QStringLiteral("Resolution class: how many detector rows each scan holds"));
    ComboBoxResolution->setFocusPolicy(Qt::TabFocus);
    Place(ComboBoxResolution, 8, 302, 73, 21, false, true);
}

void TFormBowmend::CreateGeometryBox() {
    CheckBoxCorrectGeometry = new TqvrCheckBox(QStringLiteral("Geometry"), PanelClient);
    CheckBoxCorrectGeometry->setObjectName(QStringLiteral("CheckBoxCorrectGeometry"));
    CheckBoxCorrectGeometry->setToolTip(
        QStringLiteral("Correct horizontal geometry - stretches image edges"));
    CheckBoxCorrectGeometry->setChecked(false);
    CheckBoxCorrectGeometry->SetNamedAs(QStringLiteral("CorrectGeometry"));
    CheckBoxCorrectGeometry->setFocusPolicy(Qt::TabFocus);
    // The caption must show in the desktop's font, which may be wider than the design's.
    Place(CheckBoxCorrectGeometry, 208, 303,
          std::max(73, CheckBoxCorrectGeometry->sizeHint().width()), 17, false, true);
}

void TFormBowmend::SetTabOrder() {
    QWidget* const order[] = {
        ButtonClose, ScrollBoxSource, ScrollBoxDest,          ComboBoxResolution,
        EditPhasing, UpDownPhasing,   ButtonDetect,           ButtonPreview,
        ProgressBar, ButtonBowfix,    CheckBoxCorrectGeometry};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TFormBowmend::Loaded() {
    // The window's system handle exists from here on.
    winId();
}

void TFormBowmend::FormCreate() {
    // The toolkit gives every widget the desktop's own font already.
    FFormInfo = std::make_unique<TRegistryFormInfo>(FPlacement);
    ImageSource->SetGraphic(std::move(FSourceGraphic));
    ImageDest->SetGraphic(std::move(FDestGraphic));
    setAcceptDrops(true);
    ComboBoxResolution->setCurrentIndex(0);
    ConnectViews();
    ConnectControls();
    FModel->SetInstalledSample(InstalledSampleName());
    FModel->SetCaption(
        (windowTitle() + QStringLiteral(" - V") + QString::fromUtf8(FileVersion)).toStdString());
    // The phase, the Geometry box and the recent files as the last run left them.
    FModel->LoadSettings();
    FillRecentMenu();
    UpdateCommands();
    UpdateStatus();
    // The result view takes the keys first: Space shows the source there, the arrows scroll.
    ScrollBoxDest->setFocus();
}

void TFormBowmend::FormShow() { FFormInfo->Restore(); }

void TFormBowmend::FormDestroy() {
    setAcceptDrops(false);
    FFormInfo.reset();
    FModel->SaveSettings();
}

void TFormBowmend::ButtonCloseClick() { close(); }

void TFormBowmend::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Coming back from the task bar is no new show.
    if (!event->spontaneous()) FormShow();
}

void TFormBowmend::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutChrome();
    ApplyAnchors();
    FormResize();
    // A stale result's file name is shortened to the result view's new width.
    UpdateDestLabel();
    if (FFitToWindow) ApplyFit();
}

void TFormBowmend::ApplyAnchors() {
    const int dx = PanelClient->width() - DesignClientWidth;
    const int dy = PanelClient->height() - DesignClientHeight;
    for (const auto& a : FAnchored)
        a.Control->move(a.Designed.left() + (a.Right ? dx : 0),
                        a.Designed.top() + (a.Bottom ? dy : 0));
}

}  // namespace bowmend
