// The program block: the window, the sample beside the program, the message loop.
//   bowmend.exe [FILE]
//   bowmend.exe --script COMMANDS --log LOG [FILE]   (the tests' scripted session)

#include <filesystem>
#include <memory>

#include "Form.h"
#include "Script.h"
#include "Wide.h"
#include "WinApi.h"
#include "platform/Busy.h"
#include "platform/ExecutablePath.h"

namespace {

using namespace bowmend::win32;

// The sample the zip holds beside the program.
std::string SampleName() {
    const std::string program = bowmend::ExecutablePath();
    if (program.empty()) return {};
    return Narrow(
        (std::filesystem::path(Widen(program)).parent_path() / L"sample.1km.jpg").wstring());
}

struct TArguments {
    std::string File;
    std::wstring Script, Log;
};

TArguments ReadArguments() {
    TArguments a;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) {
        const std::wstring word = words[i];
        if (word == L"--script" && i + 1 < count)
            a.Script = words[++i];
        else if (word == L"--log" && i + 1 < count)
            a.Log = words[++i];
        else
            a.File = Narrow(word);
    }
    LocalFree(words);
    return a;
}

// A run looks at the queue now and then, dispatching nothing, as the window always has.
void PeekQueue() {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    const ULONGLONG started = GetTickCount64();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    bowmend::SetMessagePeekHook(PeekQueue);
    const TArguments arguments = ReadArguments();
    std::unique_ptr<TScript> script;
    if (!arguments.Script.empty())
        script = std::make_unique<TScript>(arguments.Script, arguments.Log, started);

    TFormBowmend::Register(instance);
    auto form = std::make_unique<TFormBowmend>(instance);
    form->SetScript(script.get());
    form->Show(show, arguments.File, SampleName());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorW(form->Handle(), form->Accelerators(), &message)) continue;
        if (IsDialogMessageW(form->Handle(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    form.reset();
    // The settings are stored by now.
    if (script) script->Closed();
    return int(message.wParam);
}
