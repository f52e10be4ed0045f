/*
 * Plays a file of commands against the window and logs what happens. The constructor reads the
 * lines, and Begin starts a timer whose Tick hands them to Run in order, one at a time. Run acts
 * on the window through messages and commands, and a false return makes Tick try the same line
 * again later. Questions the window asks meanwhile are answered from a queue that earlier lines
 * filled, so an answer must stand before the line that raises its question.
 */
#include "Script.h"

#include <filesystem>
#include <map>

#include "CommandIds.h"
#include "Form.h"
#include "FormDesign.h"
#include "Wide.h"

namespace bowmend::win32 {

namespace {

// Timer ids are per window: another timer of the form with this id would replace this one.
constexpr UINT_PTR ScriptTimer = 3;
// A wait that never ends fails the session instead of hanging the test.
constexpr ULONGLONG WaitLimit = 30000;
// A timer callback gets no pointer of ours, so Tick finds its session here. One session at a time.
TScript* Running = nullptr;

// A name missing from these two tables makes Run log an unknown command, and the script goes on.
const std::map<std::string, int> Buttons = {{"preview", idButtonPreview},
                                            {"process", idButtonBowfix},
                                            {"detect", idButtonDetect},
                                            {"close", idButtonClose}};
const std::map<std::string, int> Commands = {
    {"open", cmOpen},     {"saveas", cmSaveAs},   {"preview", cmPreview}, {"process", cmProcess},
    {"detect", cmDetect}, {"nearest", cmNearest}, {"fit", cmFitToWindow}, {"actual", cmActualSize},
    {"zoomin", cmZoomIn}, {"zoomout", cmZoomOut}, {"compare", cmCompare}, {"close", cmClose}};

const char* KindName(TMessageKind kind) {
    return kind == TMessageKind::Error     ? "error"
           : kind == TMessageKind::Warning ? "warning"
                                           : "information";
}

std::string WindowText(HWND window) {
    // One place more than the length, for the terminating null that GetWindowTextW writes but does
    // not count; the resize drops it again.
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return Narrow(text);
}

// A file list as the shell hands one over in a drop.
HGLOBAL DropOf(const std::wstring& path) {
    // Two characters beyond the path: its own null and the empty name that ends the list. GHND
    // zeroes the block, so neither is written below.
    const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(path.begin(), path.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

TScript::TScript(const std::wstring& script, const std::wstring& log, ULONGLONG startTick)
    : FLog(std::filesystem::path(log), std::ios::binary), FStartTick(startTick) {
    std::ifstream in{std::filesystem::path(script), std::ios::binary};
    for (std::string line; std::getline(in, line);) {
        // Binary reading leaves the CR of a CRLF line end. It goes before the test for blank
        // lines, or a line holding only CR would count as a command.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') FLines.push_back(line);
    }
}

void TScript::Begin(TFormBowmend& form) {
    FForm = &form;
    // Both pointers are set before the timer starts, since Tick and Run use them unchecked.
    Running = this;
    Log("started " + std::to_string(GetTickCount64() - FStartTick) + " ms");
    SetTimer(form.Handle(), ScriptTimer, 50, Tick);
}

void CALLBACK TScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
    TScript& s = *Running;
    // A command that opens a dialog or runs a correction is not entered twice.
    if (s.FRunning || s.FNext >= s.FLines.size()) return;
    // Dialogs run message loops of their own, which deliver this timer too, so Tick can be entered
    // again while Run is still inside a command.
    s.FRunning = true;
    const std::string& line = s.FLines[s.FNext];
    // Only the first space splits, so a path with spaces stays whole: "open C:\my scans\a.jpg"
    // gives "open" and "C:\my scans\a.jpg".
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    // Zero means the line has not been tried yet. The clock starts at the first try and is cleared
    // when the line is done, so each line has the whole limit to itself.
    if (s.FWaitStart == 0) s.FWaitStart = GetTickCount64();
    bool done = s.Run(command, argument);
    if (!done && GetTickCount64() - s.FWaitStart > WaitLimit) {
        s.Log("timeout " + line);
        done = true;
    }
    if (done) {
        ++s.FNext;
        s.FWaitStart = 0;
    }
    s.FRunning = false;
}

// False only from expect-file and waitfor, which do nothing but look. Any command that returns
// false is run again at a later tick, so one with an effect must return true.
bool TScript::Run(const std::string& command, const std::string& argument) {
    const HWND window = FForm->Handle();
    if (command == "drop") {
        Log("drop " + argument);
        // Sent, not posted: the window has handled the drop before the next line runs.
        SendMessageW(window, WM_DROPFILES, WPARAM(DropOf(Widen(argument))), 0);
    } else if (command == "open") {
        // Queued before the command, which asks for the name while it runs. Answers still waiting
        // from earlier lines are used first.
        FAnswers.push_back(argument);
        FForm->Command(cmOpen);
    } else if (command == "click" && Buttons.count(argument)) {
        SendMessageW(GetDlgItem(window, Buttons.at(argument)), BM_CLICK, 0, 0);
    } else if (command == "menu" && Commands.count(argument)) {
        SendMessageW(window, WM_COMMAND, WPARAM(Commands.at(argument)), 0);
    } else if (command == "class") {
        const HWND combo = GetDlgItem(window, idComboBoxResolution);
        SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(Widen(argument).c_str()));
        // Selecting by message does not notify the parent, so the notice a user's choice would
        // cause is sent by hand.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(idComboBoxResolution, CBN_SELCHANGE),
                     LPARAM(combo));
    } else if (command == "phase") {
        SetWindowTextW(GetDlgItem(window, idEditPhasing), Widen(argument).c_str());
    } else if (command == "geometry") {
        const HWND box = GetDlgItem(window, idCheckBoxCorrectGeometry);
        const bool ticked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // A click toggles the box, so it is sent only when the state differs. Every argument but
        // "on" means off.
        if (ticked != (argument == "on")) SendMessageW(box, BM_CLICK, 0, 0);
    } else if (command == "answer") {
        FAnswers.push_back(argument);
    } else if (command == "expect-file") {
        const std::string& name = FForm->Model().FileName();
        // The length test comes first, as the unsigned subtraction would wrap for a shorter name.
        // "sample.1km.jpg" against "1km.jpg" compares from 14 - 7 = 7.
        return name.size() >= argument.size() &&
               name.compare(name.size() - argument.size(), argument.size(), argument) == 0;
    } else if (command == "state") {
        LogState();
    } else if (command == "signal") {
        std::ofstream{std::filesystem::path(Widen(argument))} << "\n";
    } else if (command == "waitfor") {
        return std::filesystem::exists(std::filesystem::path(Widen(argument)));
    } else if (command == "quit") {
        Log("quit");
        // Posted, so that Tick finishes this line before the window starts to close.
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        Log("unknown command " + command);
    }
    return true;
}

void TScript::LogState() {
    const HWND window = FForm->Handle();
    const TWindowControls& c = FForm->Model().Controls();
    RECT r{};
    GetWindowRect(window, &r);
    Log("title " + WindowText(window));
    Log("file " + FForm->Model().FileName());
    Log("class " + std::to_string(c.ClassIndex) + " phase " + std::to_string(c.Phase) +
        " geometry " + (c.Geometry ? "on" : "off"));
    Log("label " + WindowText(GetDlgItem(window, idLabelDestHelp)));
    std::wstring status(1024, L'\0');
    // The low word of the reply is the text's length; the high word is how the part is drawn.
    status.resize(LOWORD(
        SendMessageW(GetDlgItem(window, idStatusBar), SB_GETTEXTW, 0, LPARAM(status.data()))));
    Log("status " + Narrow(status));
    // Left, top, width and height, in screen coordinates.
    Log("window " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
        std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
}

void TScript::Closed() { Log("closed"); }

// Flushed at each line, so a test can follow the log while the session runs.
void TScript::Log(const std::string& line) { FLog << line << "\n" << std::flush; }

void TScript::Note(const std::string& text, TMessageKind kind) {
    std::string line = text;
    // One message stays one line of the log.
    for (char& c : line)
        if (c == '\n') c = ' ';
    Log(std::string("message ") + KindName(kind) + ": " + line);
}

// Takes the oldest answer. An empty queue and "cancel" both give an empty string, which the
// callers turn into a cancelled dialog or a no.
std::string TScript::NextAnswer(const std::string& question) {
    Log("ask " + question);
    if (FAnswers.empty()) return {};
    std::string answer = FAnswers.front();
    FAnswers.pop_front();
    return answer == "cancel" ? std::string() : answer;
}

std::string TScript::AnswerOpen(const std::string& folder) { return NextAnswer("open " + folder); }

TSavePlace TScript::AnswerSave(const TSaveQuestion& question) {
    // The script names a path but picks no filter, hence -1.
    return {NextAnswer("save " + question.Suggested), -1};
}

std::optional<int> TScript::AnswerQuality(int suggested) {
    const std::string answer = NextAnswer("quality " + std::to_string(suggested));
    if (answer.empty()) return std::nullopt;
    return std::stoi(answer);
}

bool TScript::AnswerYesNo(const std::string& question) {
    return NextAnswer("yes or no: " + question) == "yes";
}

}  // namespace bowmend::win32
