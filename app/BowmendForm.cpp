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
#include "BuiltInSettings.h"
#include "ExecutablePath.h"
#include "Resolution.h"
#include "Version.h"
#include "qvrCheckBox.h"
#include "qvrImage.h"
#include "qvrUpDown.h"

namespace bowmend {

QString StoredCaption() {
    return QStringLiteral("MODIS bow-tie remover - from Ardenvale, ") +
           QString::fromUtf8(builtin::MakerTown.data(), qsizetype(builtin::MakerTown.size()));
}

std::string StartupFileName() {
    namespace fs = std::filesystem;
    const std::string program = ExecutablePath();
    if (!program.empty()) {
        const fs::path installed = fs::path(program).parent_path() / BOWMEND_INSTALLED_SAMPLE;
        std::error_code error;
        if (fs::is_regular_file(installed, error)) return installed.lexically_normal().string();
    }
    return BOWMEND_BUILD_SAMPLE;
}

TFormBowmend::TFormBowmend(QWidget* parent) : QWidget(parent) {
    CreateLayout();
    Loaded();
    UpDownPhasing->Loaded();
    CheckBoxCorrectGeometry->Loaded();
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
    resize(DesignClientWidth, DesignClientHeight);
    // The designed window was 713 x 368 outside with this client area; the frame is the
    // window manager's, so the limit is kept on the client area.
    setMinimumSize(DesignClientWidth, DesignClientHeight);
    setWindowTitle(StoredCaption());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    CreateControls();
    SetTabOrder();
}

void TFormBowmend::CreateControls() {
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    Place(ButtonClose, 624, 300, 65, 25, true, true);
    connect(ButtonClose, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonCloseClick(); }); });

    const auto makeBox = [this](const char* boxName, const char* imageName, int left,
                                TqvrImage*& image) {
        auto* box = new QScrollArea(this);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setWidgetResizable(false);
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->horizontalScrollBar()->setTracking(true);
        box->verticalScrollBar()->setTracking(true);
        image = new TqvrImage;
        image->setObjectName(QString::fromLatin1(imageName));
        image->SetAutoSize(true);
        box->setWidget(image);
        Place(box, left, 24, 337, 265);
        return box;
    };
    ScrollBoxSource = makeBox("ScrollBoxSource", "ImageSource", 8, ImageSource);
    ScrollBoxDest = makeBox("ScrollBoxDest", "ImageDest", 360, ImageDest);

    TimerSyncScroll = new QTimer(this);
    TimerSyncScroll->setObjectName(QStringLiteral("TimerSyncScroll"));
    TimerSyncScroll->setInterval(60);
    connect(TimerSyncScroll, &QTimer::timeout, this,
            [this] { Guarded([this] { TimerSyncScrollTimer(); }); });
    TimerSyncScroll->start();

    EditPhasing = new QLineEdit(QStringLiteral("3"), this);
    EditPhasing->setObjectName(QStringLiteral("EditPhasing"));
    // Dropped files belong to the window, not to the edit box under the pointer.
    EditPhasing->setAcceptDrops(false);
    Place(EditPhasing, 135, 302, 33, 21, false, true);

    UpDownPhasing = new TqvrUpDown(this);
    UpDownPhasing->setObjectName(QStringLiteral("UpDownPhasing"));
    UpDownPhasing->SetMin(0);
    UpDownPhasing->SetMax(39);
    UpDownPhasing->SetPosition(3);
    UpDownPhasing->SetAssociate(EditPhasing);
    UpDownPhasing->SetNamedAs(QStringLiteral("Phasing"));
    Place(UpDownPhasing, 168, 302, 16, 21, false, true);

    LabelPhasing = new QLabel(QStringLiteral("Phase"), this);
    LabelPhasing->setObjectName(QStringLiteral("LabelPhasing"));
    LabelPhasing->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LabelPhasing->setToolTip(QStringLiteral("Adjust for best correction"));
    PlaceLabel(LabelPhasing, 99, 305, 30, true);

    ButtonPreview = new QPushButton(QStringLiteral("Preview"), this);
    ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
    ButtonPreview->setToolTip(QStringLiteral("Quick look - bowfix middle lines only"));
    Place(ButtonPreview, 296, 300, 81, 25, false, true);
    connect(ButtonPreview, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonPreviewClick(); }); });

    ButtonBowfix = new QPushButton(QStringLiteral("Process"), this);
    ButtonBowfix->setObjectName(QStringLiteral("ButtonBowfix"));
    ButtonBowfix->setToolTip(QStringLiteral("Process the whole image"));
    Place(ButtonBowfix, 392, 300, 81, 25, false, true);
    connect(ButtonBowfix, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonBowfixClick(); }); });

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    Place(ProgressBar, 479, 304, 114, 18, false, true);

    TimerLoad = new QTimer(this);
    TimerLoad->setObjectName(QStringLiteral("TimerLoad"));
    TimerLoad->setInterval(100);
    connect(TimerLoad, &QTimer::timeout, this, [this] { Guarded([this] { TimerLoadTimer(); }); });
    TimerLoad->start();

    LabelHelpSource = new QLabel(QStringLiteral("Drag and drop a file to process"), this);
    LabelHelpSource->setObjectName(QStringLiteral("LabelHelpSource"));
    PlaceLabel(LabelHelpSource, 8, 8, 145, false);

    LabelDestHelp = new QLabel(QStringLiteral("Processed image"), this);
    LabelDestHelp->setObjectName(QStringLiteral("LabelDestHelp"));
    PlaceLabel(LabelDestHelp, 360, 8, 81, false);

    ComboBoxResolution = new QComboBox(this);
    ComboBoxResolution->setObjectName(QStringLiteral("ComboBoxResolution"));
    ComboBoxResolution->setEditable(false);
    ComboBoxResolution->setAcceptDrops(false);
    for (const auto name : ResolutionNames)
        ComboBoxResolution->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
    ComboBoxResolution->setCurrentIndex(-1);
    Place(ComboBoxResolution, 8, 302, 73, 21, false, true);

    CheckBoxCorrectGeometry = new TqvrCheckBox(QStringLiteral("Geometry"), this);
    CheckBoxCorrectGeometry->setObjectName(QStringLiteral("CheckBoxCorrectGeometry"));
    CheckBoxCorrectGeometry->setToolTip(
        QStringLiteral("Correct horizontal geometry - stretches image edges"));
    CheckBoxCorrectGeometry->setChecked(false);
    CheckBoxCorrectGeometry->SetNamedAs(QStringLiteral("CorrectGeometry"));
    // The caption must show in the desktop's font, which may be wider than the design's.
    Place(CheckBoxCorrectGeometry, 208, 303,
          std::max(73, CheckBoxCorrectGeometry->sizeHint().width()), 17, false, true);

    CursorPos = [] { return QCursor::pos(); };
    ShowMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle), text,
                        QMessageBox::Ok, this);
        box.exec();
    };
}

void TFormBowmend::SetTabOrder() {
    QWidget* const order[] = {
        ButtonClose,   ScrollBoxSource, ScrollBoxDest, ComboBoxResolution, EditPhasing,
        UpDownPhasing, ButtonPreview,   ProgressBar,   ButtonBowfix,       CheckBoxCorrectGeometry};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TFormBowmend::Loaded() {
    // The window's system handle exists from here on.
    winId();
}

void TFormBowmend::FormCreate() {
    // The toolkit gives every widget the desktop's own font already.
    FFormInfo = std::make_unique<TRegistryFormInfo>(FPlacement);
    ImageSource->SetGraphic(std::make_unique<TExtBitmap>());
    FSourceImage = ImageSource->Graphic();
    ImageDest->SetGraphic(std::make_unique<TExtBitmap>());
    FDestImage = ImageDest->Graphic();
    FDestImage->SetPixelFormat(TPixelFormat::pf24bit);
    FDestImage->SetBrushColor(clBlack);
    setAcceptDrops(true);
    ComboBoxResolution->setCurrentIndex(0);
    setWindowTitle(windowTitle() + QStringLiteral(" - V") + QString::fromUtf8(FileVersion));
}

void TFormBowmend::FormShow() { FFormInfo->Restore(); }

void TFormBowmend::FormDestroy() {
    setAcceptDrops(false);
    FFormInfo.reset();
}

void TFormBowmend::ButtonCloseClick() { close(); }

void TFormBowmend::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Coming back from the task bar is no new show.
    if (!event->spontaneous()) FormShow();
}

void TFormBowmend::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyAnchors();
    FormResize();
}

void TFormBowmend::ApplyAnchors() {
    const int dx = width() - DesignClientWidth;
    const int dy = height() - DesignClientHeight;
    for (const auto& a : FAnchored)
        a.Control->move(a.Designed.left() + (a.Right ? dx : 0),
                        a.Designed.top() + (a.Bottom ? dy : 0));
}

}  // namespace bowmend
