// What the window keeps around its designed client area: the menus with their
// commands and shortcuts, the view's tool buttons and the status line.

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "ViewZoom.h"
#include "engine/Jobs.h"
#include "platform/Version.h"

namespace bowmend {

namespace {

// Builds the window's commands from one table and puts them in place. CreateActions turns each row
// into a QAction kept in a field of the form, and the menus and the tool buttons then share those
// same objects, so a check mark or a disabled state shows in both. CreateChrome must run before
// the first LayOutChrome, since it measures the two bar heights by which the client panel is
// fitted between them. A row's own method runs inside Guarded, so an error it raises is shown and
// the window lives on.
struct TActionDesign {
    QAction* TFormBowmend::*Field;
    const char* Name;
    const char* Text;    // in the menu, with its accelerator
    const char* Button;  // on a tool button; null: the menu text
    const char* Tip;
    const char* Shortcuts;            // portable text, separated by "; "
    void (TFormBowmend::*Trigger)();  // null: a switch, connected by its own
};

// The order of the rows does not matter to the user: CreateMenus and CreateToolBar name the
// actions in the order they show. A new command needs a row here, a field in the form and a place
// in one of those two.
const TActionDesign ActionDesigns[] = {
    {&TFormBowmend::ActionOpen, "ActionOpen", "&Open...", nullptr,
     "Open an image: BMP, JPEG, GeoTIFF, PNG, HDF or netCDF", "Ctrl+O",
     &TFormBowmend::FileOpenClick},
    {&TFormBowmend::ActionPreview, "ActionPreview", "Pre&view", nullptr,
     "Quick look - bowfix middle lines only", "F5", &TFormBowmend::ButtonPreviewClick},
    {&TFormBowmend::ActionProcess, "ActionProcess", "&Process", nullptr, "Process the whole image",
     "F9", &TFormBowmend::ButtonBowfixClick},
    {&TFormBowmend::ActionSaveAs, "ActionSaveAs", "Save Result &As...", nullptr,
     "Write the result under a name and in a format of your choice", "Ctrl+Shift+S",
     &TFormBowmend::FileSaveAsClick},
    {&TFormBowmend::ActionClose, "ActionClose", "&Close", nullptr, "Close the window", "Ctrl+Q",
     &TFormBowmend::ButtonCloseClick},
    {&TFormBowmend::ActionFitToWindow, "ActionFitToWindow", "&Fit to Window", "Fit",
     "Show both images whole, and keep them so as the window changes size", "Ctrl+0", nullptr},
    {&TFormBowmend::ActionActualSize, "ActionActualSize", "&Actual Size", "100 %",
     "One screen pixel for each image pixel", "Ctrl+1", nullptr},
    {&TFormBowmend::ActionZoomOut, "ActionZoomOut", "Zoom &Out", "\u2212", "Zoom out (Ctrl+wheel)",
     "Ctrl+-", nullptr},
    {&TFormBowmend::ActionZoomIn, "ActionZoomIn", "Zoom &In", "+", "Zoom in (Ctrl+wheel)",
     "Ctrl++; Ctrl+=", nullptr},
    {&TFormBowmend::ActionCompare, "ActionCompare", "&Compare with Source", "Compare",
     "Show the source in place of the result, at the same place and zoom (or hold Space)", "C",
     nullptr},
    {&TFormBowmend::ActionNearest, "ActionNearest", "&Nearest Samples", nullptr,
     "Copy every corrected sample from the nearer of its two source samples instead of "
     "blending them, so no new value appears: for categorical data such as cloud masks, land "
     "cover or quality flags",
     "", nullptr},
    {&TFormBowmend::ActionDetect, "ActionDetect", "&Detect Class and Phase", nullptr,
     "Detect: find the resolution class and the phase in the pixels of the image", "Ctrl+D",
     &TFormBowmend::ButtonDetectClick},
    {&TFormBowmend::ActionAbout, "ActionAbout", "&About Bowmend", nullptr,
     "The program's version and the libraries it runs on", "", &TFormBowmend::HelpAboutClick},
};

// Table texts are read as UTF-8, which the minus sign on the Zoom Out button needs, as it lies
// outside Latin-1.
QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Qt's version is asked at run time through qVersion, so it names the library actually loaded
// rather than the headers used for the build.
QString AboutText() {
    return QStringLiteral("Bowmend ") + QString::fromUtf8(FileVersion) +
           QStringLiteral(
               "\n\nRemoves the bow-tie effect from swath images of MODIS-type scanners."
               "\n\nQuorvane Software\n\n") +
           QString::fromStdString(LibraryVersions()) + QStringLiteral("Qt ") +
           QString::fromLatin1(qVersion());
}

// The order counts: the menus and the tool bar take actions that must exist already, and the tool
// bar is made as a child of the menu bar. Heights are read last, when the menu bar holds its menus
// and its corner buttons. CreateLayout then adds both heights to the window's size and its
// minimum.
void TFormBowmend::CreateChrome() {
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusLine();
    FMenuHeight = MenuBarMain->sizeHint().height();
    FStatusHeight = StatusBarMain->sizeHint().height();
}

void TFormBowmend::CreateActions() {
    for (const TActionDesign& d : ActionDesigns) {
        auto* action = new QAction(Text(d.Text), this);
        // The row names a field by pointer to member, so this one loop fills every action field in
        // the table.
        this->*d.Field = action;
        action->setObjectName(Text(d.Name));
        // Text-only tool buttons show the icon text. Where a row gives none, Qt derives it from
        // the menu text, without the accelerator mark.
        if (d.Button) action->setIconText(Text(d.Button));
        action->setToolTip(Text(d.Tip));
        // One string may hold several shortcuts: "Ctrl++; Ctrl+=" gives two, so that zooming in
        // also works without Shift on keyboards with plus above the equals sign. An empty string
        // gives none.
        action->setShortcuts(QKeySequence::listFromString(Text(d.Shortcuts)));
        // Shortcuts work wherever the focus is in the window.
        addAction(action);
        if (d.Trigger)
            connect(action, &QAction::triggered, this,
                    [this, click = d.Trigger] { Guarded([this, click] { (this->*click)(); }); });
    }
    // These three are switches; without this they would keep no state and toggled would not fire.
    // ActionNearest gets its connection in ConnectControls.
    ActionFitToWindow->setCheckable(true);
    ActionCompare->setCheckable(true);
    ActionNearest->setCheckable(true);
    // Connected to triggered, which setChecked does not emit: code can set the check mark to match
    // the view without starting another fit.
    connect(ActionFitToWindow, &QAction::triggered, this,
            [this](bool fit) { Guarded([&] { SetFitToWindow(fit); }); });
    connect(ActionActualSize, &QAction::triggered, this, [this] { Guarded([&] { SetZoom(1); }); });
    // FZoom is read when the command runs, not when it is connected, so each step starts from the
    // zoom of that moment.
    connect(ActionZoomIn, &QAction::triggered, this,
            [this] { Guarded([&] { SetZoom(ZoomedIn(FZoom)); }); });
    connect(ActionZoomOut, &QAction::triggered, this,
            [this] { Guarded([&] { SetZoom(ZoomedOut(FZoom)); }); });
    // Here toggled is used, so a change of the check mark made by code brings up the comparison
    // just as a click does.
    connect(ActionCompare, &QAction::toggled, this, [this] { ShowComparison(); });
}

// Needs the actions from CreateActions. Open Recent is left empty here; FillRecentMenu gives it
// its entries, first from FormCreate once the settings are loaded.
void TFormBowmend::CreateMenus() {
    MenuBarMain = new QMenuBar(this);
    MenuBarMain->setObjectName(QStringLiteral("MenuBarMain"));
    // Kept inside the window, where the layout counts it, on every desktop.
    MenuBarMain->setNativeMenuBar(false);
    QMenu* file = MenuBarMain->addMenu(QStringLiteral("&File"));
    file->addAction(ActionOpen);
    MenuRecent = file->addMenu(QStringLiteral("Open &Recent"));
    MenuRecent->setObjectName(QStringLiteral("MenuRecent"));
    file->addSeparator();
    file->addAction(ActionSaveAs);
    file->addSeparator();
    file->addAction(ActionClose);
    QMenu* view = MenuBarMain->addMenu(QStringLiteral("&View"));
    view->addActions({ActionFitToWindow, ActionActualSize, ActionZoomIn, ActionZoomOut});
    view->addSeparator();
    view->addAction(ActionCompare);
    view->addSeparator();
    CreateBandsMenu(view);
    QMenu* correction = MenuBarMain->addMenu(QStringLiteral("&Correction"));
    correction->addActions({ActionPreview, ActionProcess});
    correction->addSeparator();
    correction->addAction(ActionDetect);
    correction->addAction(ActionNearest);
    QMenu* help = MenuBarMain->addMenu(QStringLiteral("&Help"));
    help->addAction(ActionAbout);
    // Qt menus do not show the tips of their entries unless told to. The setting is per menu, so
    // CreateBandsMenu makes it again for its own submenu.
    for (QMenu* menu : {file, view, correction, help}) menu->setToolTipsVisible(true);
}

// Science samples show one band as grey, or three as red, green and blue; the entries
// come with each file.
void TFormBowmend::CreateBandsMenu(QMenu* view) {
    MenuBands = view->addMenu(QStringLiteral("&Bands"));
    MenuBands->setObjectName(QStringLiteral("MenuBands"));
    MenuBands->menuAction()->setToolTip(
        QStringLiteral("Which bands of a science file the views show"));
    const struct {
        QMenu* TFormBowmend::*Field;
        const char* Name;
        const char* Text;
        const char* Tip;
    } channels[] = {
        {&TFormBowmend::MenuGreyBand, "MenuGreyBand", "&Grey", "Show one band as grey"},
        {&TFormBowmend::MenuRedBand, "MenuRedBand", "&Red", "The band shown as red"},
        {&TFormBowmend::MenuGreenBand, "MenuGreenBand", "Gr&een", "The band shown as green"},
        {&TFormBowmend::MenuBlueBand, "MenuBlueBand", "&Blue", "The band shown as blue"},
    };
    // Each channel's submenu is created empty and stored in its field, for FillBandsMenu to fill.
    for (const auto& c : channels) {
        QMenu* menu = MenuBands->addMenu(Text(c.Text));
        this->*c.Field = menu;
        menu->setObjectName(Text(c.Name));
        menu->menuAction()->setToolTip(Text(c.Tip));
    }
    MenuBands->setToolTipsVisible(true);
    // Stays disabled until FillBandsMenu finds that the model shows samples.
    MenuBands->setEnabled(false);
}

void TFormBowmend::CreateToolBar() {
    ToolBarView = new QToolBar(MenuBarMain);
    ToolBarView->setObjectName(QStringLiteral("ToolBarView"));
    ToolBarView->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The actions are the very ones in the View menu, so Fit and Compare appear pressed whenever
    // they are checked there.
    ToolBarView->addActions(
        {ActionFitToWindow, ActionActualSize, ActionZoomOut, ActionZoomIn, ActionCompare});
    MenuBarMain->setCornerWidget(ToolBarView, Qt::TopRightCorner);
}

void TFormBowmend::CreateStatusLine() {
    StatusBarMain = new QStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    StatusBarMain->setSizeGripEnabled(false);
    LabelStatus = new TStatusLine(StatusBarMain);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    // The text and margins are in place before CreateChrome asks the status bar for its height.
    LabelStatus->setText(QStringLiteral(" "));
    LabelStatus->setContentsMargins(4, 0, 4, 0);
    // The stretch of 1 lets the status text use the bar's spare width.
    StatusBarMain->addWidget(LabelStatus, 1);
}

// The panel gets what the bars leave: with a menu bar of 24, a status line of 20 and a window 400
// high, it starts at 24, is 356 high, and the status line starts at 380. resizeEvent calls this
// before ApplyAnchors, which moves the controls by the panel's new size.
void TFormBowmend::LayOutChrome() {
    const int chrome = FMenuHeight + FStatusHeight;
    MenuBarMain->setGeometry(0, 0, width(), FMenuHeight);
    PanelClient->setGeometry(0, FMenuHeight, width(), height() - chrome);
    StatusBarMain->setGeometry(0, height() - FStatusHeight, width(), FStatusHeight);
}

void TFormBowmend::HelpAboutClick() { Dialogs.About(QStringLiteral("About Bowmend"), AboutText()); }

}  // namespace bowmend
