/*
 * Remembers a window's state and place between runs. The constructor ties each registry value to
 * the window's present one as default, Restore applies what was stored, and the destructor records
 * the window as it then is. The window is held by reference and read in the destructor, so it must
 * outlive this object.
 */
#include "RegistryFormInfo.h"

namespace bowmend {

namespace {

// A stored state this program never writes is taken as normal.
TWindowState StateOf(std::int32_t value) {
    // These numbers have to match the enumerators' own values, because the destructor stores the
    // state by a plain cast.
    switch (value) {
        case 1:
            return TWindowState::wsMinimized;
        case 2:
            return TWindowState::wsMaximized;
        default:
            return TWindowState::wsNormal;
    }
}

}  // namespace

TRegistryFormInfo::TRegistryFormInfo(IRememberedWindow& form) : FForm(form) {
    FFormState =
        std::make_unique<TRegistryInteger>("FormState", static_cast<int>(form.WindowState()));
    FFormLeft = std::make_unique<TRegistryInteger>("FormLeft", form.Left());
    FFormTop = std::make_unique<TRegistryInteger>("FormTop", form.Top());
    FFormWidth = std::make_unique<TRegistryInteger>("FormWidth", form.Width());
    FFormHeight = std::make_unique<TRegistryInteger>("FormHeight", form.Height());
    FFormClientWidth = std::make_unique<TRegistryInteger>("FormClientWidth", form.ClientWidth());
    FFormClientHeight = std::make_unique<TRegistryInteger>("FormClientHeight", form.ClientHeight());
}

TRegistryFormInfo::~TRegistryFormInfo() {
    FFormState->SetValue(static_cast<int>(FForm.WindowState()));
    FFormLeft->SetValue(FForm.Left());
    FFormTop->SetValue(FForm.Top());
    FFormWidth->SetValue(FForm.Width());
    FFormHeight->SetValue(FForm.Height());
    FFormClientWidth->SetValue(FForm.ClientWidth());
    FFormClientHeight->SetValue(FForm.ClientHeight());
    // Each value object is released here, after all seven have their new values, in the order they
    // were made.
    FFormState.reset();
    FFormLeft.reset();
    FFormTop.reset();
    FFormWidth.reset();
    FFormHeight.reset();
    FFormClientWidth.reset();
    FFormClientHeight.reset();
}

void TRegistryFormInfo::Restore() {
    const TPlacement stored{FFormLeft->Value(), FFormTop->Value(), FFormClientWidth->Value(),
                            FFormClientHeight->Value()};
    // The differences are the frame around the client area: 816 wide with a client width of 800
    // gives 16. The stored outer width and height play no part.
    const TPlacement placement =
        FitToScreens(stored, FForm.Width() - FForm.ClientWidth(),
                     FForm.Height() - FForm.ClientHeight(), FForm.Screens());
    FForm.SetWindowState(StateOf(FFormState->Value()));
    FForm.SetLeft(placement.Left);
    FForm.SetTop(placement.Top);
    FForm.SetClientWidth(placement.ClientWidth);
    FForm.SetClientHeight(placement.ClientHeight);
}

}  // namespace bowmend
