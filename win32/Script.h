#pragma once
// A scripted session for the tests: commands read from a file, one a line, given to the
// window as the user's clicks, keys and drops would give them; the dialogs are answered
// from the script and every message is written to a log instead of a box.
//
//   drop PATH            a file dropped on the window (WM_DROPFILES)
//   open PATH            File > Open, the dialog answered with PATH
//   click NAME           a button: preview, process, detect, close
//   menu NAME            a command: open, saveas, preview, process, detect, nearest,
//                        fit, actual, zoomin, zoomout, compare, close
//   class NAME           the class list set to NAME ("250m" ... "4km")
//   phase N              the phase typed into its box
//   geometry on|off      the Geometry box ticked or not
//   answer TEXT          the next dialog's answer: a path, yes, no, a quality, cancel
//   expect-file SUFFIX   waits until the file shown ends in SUFFIX
//   state                the window's state into the log
//   signal PATH          writes PATH (to tell the test where the session is)
//   waitfor PATH         waits until PATH exists
//   quit                 closes the window

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedSession.h"
#include "WinApi.h"

namespace bowmend::win32 {

class TScript : public IScriptedSession {
public:
    // startTick: when the program started, for the log's start-up time.
    TScript(const std::wstring& script, const std::wstring& log, ULONGLONG startTick);

    // Runs the commands from the window's message loop, once the start-up file is open.
    void Begin(TFormBowmend& form) override;

    // The window is gone and has stored its settings.
    void Closed();
    void Note(const std::string& text, TMessageKind kind) override;
    std::string AnswerOpen(const std::string& folder) override;
    TSavePlace AnswerSave(const TSaveQuestion& question) override;
    std::optional<int> AnswerQuality(int suggested) override;
    bool AnswerYesNo(const std::string& question) override;

private:
    static void CALLBACK Tick(HWND window, UINT, UINT_PTR, DWORD);
    // False while the command waits for something.
    bool Run(const std::string& command, const std::string& argument);
    void Log(const std::string& line);
    std::string NextAnswer(const std::string& question);
    void LogState();

    TFormBowmend* FForm = nullptr;
    std::vector<std::string> FLines;
    std::size_t FNext = 0;
    std::deque<std::string> FAnswers;
    std::ofstream FLog;
    ULONGLONG FStartTick;
    ULONGLONG FWaitStart = 0;
    bool FRunning = false;
};

}  // namespace bowmend::win32
