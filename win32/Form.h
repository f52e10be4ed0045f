#pragma once
// The main window drawn with the system's own controls: the designed form, the menus
// and keys around it, the two views and the status line. It decides nothing: every
// command goes to the window model, which tells it what to show.

#include <memory>
#include <string>
#include <vector>

#include "ImageView.h"
#include "Placement.h"
#include "ScriptedSession.h"
#include "WinApi.h"
#include "WindowRouting.h"
#include "settings/RegistryFormInfo.h"
#include "window/WindowModel.h"

namespace bowmend::win32 {

// The density of the monitor window is on, in dots per inch.
int WindowDpi(HWND window);

class TFormBowmend : public IWindowFace {
public:
    static constexpr wchar_t ClassName[] = L"TFormBowmend";
    static void Register(HINSTANCE instance);

    // Makes the window and its controls, hidden; Show puts it on the screen where it
    // was left and opens the file named on the command line, or the sample.
    explicit TFormBowmend(HINSTANCE instance);
    ~TFormBowmend() override;
    TFormBowmend(const TFormBowmend&) = delete;
    TFormBowmend& operator=(const TFormBowmend&) = delete;

    HWND Handle() const { return FWindow; }
    HACCEL Accelerators() const { return FAccelerators; }
    void Show(int showCommand, const std::string& file, const std::string& sample);
    // A scripted session answers the dialogs and notes the messages instead.
    void SetScript(IScriptedSession* script) { FScript = script; }
    TWindowModel& Model() { return *FModel; }
    TImageView& SourceView() { return *FSourceView; }
    TImageView& ResultView() { return *FResultView; }

    // IWindowFace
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

    // The commands of the menus, the keys and the buttons, by their ids.
    void Command(int id);

private:
    template <class T>
    friend LRESULT CALLBACK RoutedWindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);

    // FormCreate.cpp
    void CreateControls();
    void PlaceControls();
    void CreateTips();
    void SetFonts();
    void FitTexts();
    int Scaled(int pixels) const;
    // FormLayout.cpp
    void LayOut();
    void FormResize();
    void TimerSyncScrollTimer();
    void TakeScrollIfMouseOver(const TImageView& view);
    void CentreVertically();
    // FormCommands.cpp
    void CreateMenus();
    void FillRecentMenu();
    void ControlChanged(int id, int code);
    void PhaseEdited();
    void Dropped(HDROP drop);
    // FormZoom.cpp
    void SetZoom(double zoom);
    void ZoomAt(double zoom, TImageView& view, POINT anchor);
    void SetFitToWindow(bool fit);
    void ApplyFit();
    void SetComparing(bool comparing);
    void ShowPictures();
    void UpdateDestLabel();
    void UpdateStatusLine();
    void UpdateMenus();

    HINSTANCE FInstance;
    HWND FWindow = nullptr;
    HACCEL FAccelerators = nullptr;
    HMENU FMenu = nullptr;
    HMENU FRecentMenu = nullptr;
    HFONT FFont = nullptr;
    HWND FTips = nullptr;
    HWND FStatusBar = nullptr;
    std::unique_ptr<TImageView> FSourceView, FResultView;
    std::unique_ptr<TWindowPlacement> FPlacement;
    std::unique_ptr<TRegistryFormInfo> FFormInfo;
    std::unique_ptr<TWindowModel> FModel;
    IScriptedSession* FScript = nullptr;

    const TExtBitmap* FSource = nullptr;
    const TExtBitmap* FResult = nullptr;
    TWindowCaptions FCaptions;
    TWindowStatus FStatus;
    double FZoom = 1;
    bool FFitToWindow = false;
    bool FComparing = false;
    int FBusy = 0;
    bool FSettingControls = false;
    int FDpi = 96;
    // The status line's height, below the designed client area.
    int FChrome = 0;
    std::string FStartFile, FSample;
    std::optional<POINT> FPointer;
    std::int32_t FScrollLeft = 0;
    std::int32_t FScrollTop = 0;
};

}  // namespace bowmend::win32
