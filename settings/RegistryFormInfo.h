#pragma once
// Remembers where the main window stood, its client size and whether it was normal,
// minimised or maximised, and puts it back that way at the next start.

#include <memory>
#include <vector>

#include "RegistryVariables.h"
#include "ScreenFit.h"

namespace bowmend {

enum class TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// What the placement memory needs of a window; the window gives an adapter.
// Positions are the outer edges in screen pixels.
class IRememberedWindow {
public:
    virtual ~IRememberedWindow() = default;
    virtual TWindowState WindowState() const = 0;
    virtual void SetWindowState(TWindowState state) = 0;
    virtual int Left() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual int Top() const = 0;
    virtual void SetTop(int top) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int ClientWidth() const = 0;
    virtual void SetClientWidth(int width) = 0;
    virtual int ClientHeight() const = 0;
    virtual void SetClientHeight(int height) = 0;
    // The usable areas of the screens present now, the primary screen first.
    virtual std::vector<TScreenArea> Screens() const = 0;
};

class TRegistryFormInfo {
public:
    // Reads the stored placement, with the window's current one as the default. The
    // window must outlive this object.
    explicit TRegistryFormInfo(IRememberedWindow& form);
    // Stores the window's placement as it is now.
    ~TRegistryFormInfo();
    TRegistryFormInfo(const TRegistryFormInfo&) = delete;
    TRegistryFormInfo& operator=(const TRegistryFormInfo&) = delete;

    // Applies what was read at creation where the window stays reachable on a present
    // screen, else moves it onto the primary screen and fits it there (FitToScreens).
    // Its own size limits still apply.
    void Restore();

private:
    IRememberedWindow& FForm;
    std::unique_ptr<TRegistryInteger> FFormClientHeight;
    std::unique_ptr<TRegistryInteger> FFormClientWidth;
    std::unique_ptr<TRegistryInteger> FFormHeight;
    std::unique_ptr<TRegistryInteger> FFormLeft;
    std::unique_ptr<TRegistryInteger> FFormState;
    std::unique_ptr<TRegistryInteger> FFormTop;
    std::unique_ptr<TRegistryInteger> FFormWidth;
};

}  // namespace bowmend
